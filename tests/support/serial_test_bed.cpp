// serial_test_bed.cpp: serial devices as udev shows them, in a private test bed that needs no root.
#include "tests/support/serial_test_bed.h"

#include <umockdev.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillbrook::testing {

namespace {

constexpr const char* kPreload = "libumockdev-preload.so.0";

// The character device numbers of the kinds of port, as the kernel gives them.
int MajorOf(const std::string& name) {
  if (name.starts_with("ttyACM")) {
    return 166;
  }
  if (name.starts_with("ttyUSB")) {
    return 188;
  }
  if (name.starts_with("ttyAMA")) {
    return 204;
  }
  return 4;
}

bool Preloaded() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::string_view(preload).find(kPreload) != std::string_view::npos;
}

}  // namespace

struct SerialTestBed::Bed {
  UMockdevTestbed* testbed = nullptr;
  int nextMinor = 64;
  int nextUsb = 1;
};

SerialTestBed::SerialTestBed() : bed_(std::make_unique<Bed>()) {
  if (!Preloaded()) {
    throw std::logic_error(
        "the test bed needs its preload library: call EnsureTestBedPreload first");
  }
  bed_->testbed = umockdev_testbed_new();
}

SerialTestBed::~SerialTestBed() {
  g_object_unref(bed_->testbed);
}

std::string SerialTestBed::root() const {
  gchar* root = umockdev_testbed_get_root_dir(bed_->testbed);
  std::string path(root);
  g_free(root);
  return path;
}

std::string SerialTestBed::Add(const std::string& description, const std::string& systemPath) {
  GError* error = nullptr;
  if (!umockdev_testbed_add_from_string(bed_->testbed, description.c_str(), &error)) {
    const std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error("test bed refused a device: " + message);
  }
  // The devices' own events come before their children exist; the tty's is the one that counts.
  umockdev_testbed_uevent(bed_->testbed, systemPath.c_str(), "add");
  return systemPath;
}

std::string SerialTestBed::AddUsbPort(const std::string& name, const SerialPortDetails& usb,
                                      const std::string& nodeTarget) {
  const std::string usbPath =
      "/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(bed_->nextUsb++);
  const std::string interfacePath = usbPath + "/" + usbPath.substr(usbPath.rfind('/') + 1) + ":1.0";
  const std::string ttyPath = interfacePath + "/tty/" + name;
  std::string device = "P: " + usbPath + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n";
  const std::map<std::string, std::string> attributes{{"idVendor", usb.vendorId},
                                                      {"idProduct", usb.productId},
                                                      {"product", usb.product},
                                                      {"manufacturer", usb.manufacturer},
                                                      {"serial", usb.serialNumber}};
  for (const auto& [attribute, value] : attributes) {
    if (!value.empty()) {
      device += "A: " + attribute + "=" + value + "\n";
    }
  }
  device += "\nP: " + interfacePath + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n";
  // The bed makes a pseudo-terminal for a node it is told of (N:), and only once per name.
  device += "\nP: " + ttyPath + (nodeTarget.empty() ? "\nN: " + name : std::string()) +
            "\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/" + name +
            "\nA: dev=" + std::to_string(MajorOf(name)) + ":" + std::to_string(bed_->nextMinor++) +
            "\n";
  if (!usb.stablePath.empty()) {
    device += "E: DEVLINKS=" + usb.stablePath +
              " /dev/serial/by-path/pci-0000:00:14.0-usb-0:" + std::to_string(bed_->nextUsb - 1) +
              ":1.0\n";
  }
  if (!nodeTarget.empty()) {
    std::filesystem::create_directories(root() + "/dev");
    std::filesystem::create_symlink(nodeTarget, root() + "/dev/" + name);
  }
  return Add(device, "/sys" + ttyPath);
}

std::string SerialTestBed::AddUartPort(const std::string& name, int uartType) {
  const std::string ttyPath = "/devices/platform/serial8250/tty/" + name;
  std::string device;
  if (!std::filesystem::exists(root() + "/sys/devices/platform/serial8250/uevent")) {
    device = "P: /devices/platform/serial8250\nE: SUBSYSTEM=platform\nE: DRIVER=serial8250\n\n";
  }
  device += "P: " + ttyPath + "\nN: " + name + "\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/" + name +
            "\nA: dev=" + std::to_string(MajorOf(name)) + ":" + std::to_string(bed_->nextMinor++) +
            "\nA: type=" + std::to_string(uartType) + "\n";
  return Add(device, "/sys" + ttyPath);
}

std::string SerialTestBed::AddVirtualTerminal(const std::string& name) {
  const std::string ttyPath = "/devices/virtual/tty/" + name;
  return Add("P: " + ttyPath + "\nN: " + name + "\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/" + name +
                 "\nA: dev=4:" + std::to_string(bed_->nextMinor++) + "\n",
             "/sys" + ttyPath);
}

void SerialTestBed::Remove(const std::string& systemPath) {
  umockdev_testbed_uevent(bed_->testbed, systemPath.c_str(), "remove");
  umockdev_testbed_remove_device(bed_->testbed, systemPath.c_str());
  // What the bed may leave of the node, so that the name can come back.
  const std::string name = systemPath.substr(systemPath.rfind('/') + 1);
  std::filesystem::remove(root() + "/dev/" + name);
  std::filesystem::remove(root() + "/dev/.node/" + name);
}

std::string SerialTestBed::TerminalOf(const std::string& name) const {
  return std::filesystem::read_symlink(root() + "/dev/" + name).string();
}

int SerialTestBed::ControlEndOf(const std::string& name) const {
  return umockdev_testbed_get_dev_fd(bed_->testbed, ("/dev/" + name).c_str());
}

void EnsureTestBedPreload(char** argv) {
  if (Preloaded()) {
    return;
  }
  const char* preload = std::getenv("LD_PRELOAD");
  const std::string withBed = preload == nullptr || *preload == '\0'
                                  ? std::string(kPreload)
                                  : std::string(kPreload) + ":" + preload;
  ::setenv("LD_PRELOAD", withBed.c_str(), 1);
  // The preload library comes before AddressSanitizer's runtime, which it would refuse.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Appended piece by piece: GCC 12 at -O3 takes a literal + a temporary string for an overlapping
  // copy (-Wrestrict).
  std::string asanOptions = "verify_asan_link_order=0";
  if (asan != nullptr && *asan != '\0') {
    asanOptions.append(":").append(asan);
  }
  ::setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
  ::execv("/proc/self/exe", argv);
  std::perror("re-executing with the serial test bed");
  std::exit(1);
}

}  // namespace quillbrook::testing
