// serial_port_source_linux.cpp: the serial ports that udev knows, and udev's word when they change.
#include <dirent.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/unique_fd.h"
#include "ports/serial_port_source.h"

namespace quillbrook {

namespace {

struct UdevUnref {
  void operator()(udev* context) const { udev_unref(context); }
  void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
  void operator()(udev_device* device) const { udev_device_unref(device); }
  void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevUnref>;

std::string Text(const char* value) {
  return value == nullptr ? std::string() : std::string(value);
}

// A system attribute first, as the kernel read it off the device; udev's hardware database, which
// names devices whose descriptors do not, after.
std::string AttributeOr(udev_device* device, const char* attribute, udev_device* propertyHolder,
                        const char* property) {
  std::string value = Text(udev_device_get_sysattr_value(device, attribute));
  if (value.empty()) {
    value = Text(udev_device_get_property_value(propertyHolder, property));
  }
  return value;
}

std::string StablePath(udev_device* tty) {
  const std::string links = Text(udev_device_get_property_value(tty, "DEVLINKS"));
  constexpr std::string_view kById = "/dev/serial/by-id/";
  std::size_t begin = 0;
  while (begin < links.size()) {
    std::size_t end = links.find(' ', begin);
    if (end == std::string::npos) {
      end = links.size();
    }
    const std::string link = links.substr(begin, end - begin);
    if (link.starts_with(kById)) {
      return link;
    }
    begin = end + 1;
  }
  return {};
}

SerialPortDetails DetailsOf(udev_device* tty) {
  SerialPortDetails details;
  // Borrowed from tty: a parent lives as long as its child.
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
  if (usb != nullptr) {
    details.product = AttributeOr(usb, "product", tty, "ID_MODEL_FROM_DATABASE");
    details.manufacturer = AttributeOr(usb, "manufacturer", tty, "ID_VENDOR_FROM_DATABASE");
    details.vendorId = Text(udev_device_get_sysattr_value(usb, "idVendor"));
    details.productId = Text(udev_device_get_sysattr_value(usb, "idProduct"));
    details.serialNumber = Text(udev_device_get_sysattr_value(usb, "serial"));
  }
  details.stablePath = StablePath(tty);
  return details;
}

// A tty with a device behind it. Virtual terminals, pseudo-terminals and the console have no
// parent device. The legacy serial ports a PC's kernel sets up whether or not a UART is there
// (ttyS0 to ttyS31) have one, the platform's serial driver, and tell their missing UART by type 0.
bool IsSerialPort(udev_device* tty) {
  // Devices without a parent live under /sys/devices/virtual: told by the path, without walking up
  // the tree, which matters as most ttys of a PC are virtual terminals.
  const char* path = udev_device_get_syspath(tty);
  if (path == nullptr ||
      std::string_view(path).find("/devices/virtual/") != std::string_view::npos ||
      udev_device_get_devnode(tty) == nullptr || udev_device_get_parent(tty) == nullptr) {
    return false;
  }
  const char* type = udev_device_get_sysattr_value(tty, "type");
  return type == nullptr || std::string_view(type) != "0";
}

// The system paths of the ttys that are not virtual, from the class directory udev's enumeration
// reads too. A PC has some 64 virtual terminals beside its few ports; told apart by where their
// link leads, they are passed over without udev reading each one's attributes, which made a
// rescan cost ten times as much.
std::vector<std::string> TtysWithADevice() {
  constexpr std::string_view kClass = "/sys/class/tty";
  std::vector<std::string> paths;
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(kClass.data()), ::closedir);
  if (!directory) {
    return paths;
  }
  while (const dirent* entry = ::readdir(directory.get())) {
    if (entry->d_name[0] == '.') {
      continue;
    }
    const std::string path = std::string(kClass) + "/" + entry->d_name;
    std::array<char, 512> target{};
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
    // Not a link (an old sysfs keeps directories here): udev decides.
    if (length < 0 || std::string_view(target.data(), static_cast<std::size_t>(length))
                              .find("/devices/virtual/") == std::string_view::npos) {
      paths.push_back(path);
    }
  }
  return paths;
}

class UdevSerialPortSource final : public SerialPortSource {
 public:
  UdevSerialPortSource() : udev_(udev_new()) {}

  std::vector<SerialPort> ListSerialPorts() override {
    std::vector<SerialPort> ports;
    if (!udev_) {
      return ports;
    }
    for (const std::string& path : TtysWithADevice()) {
      UdevPtr<udev_device> tty(udev_device_new_from_syspath(udev_.get(), path.c_str()));
      if (tty && IsSerialPort(tty.get())) {
        ports.push_back({udev_device_get_devnode(tty.get()), DetailsOf(tty.get())});
      }
    }
    return ports;
  }

 private:
  UdevPtr<udev> udev_;
};

// A worker thread waits on udev's socket and on a wake-up counter for its end.
class UdevSerialPortMonitor final : public SerialPortMonitor {
 public:
  UdevSerialPortMonitor(UdevPtr<udev> context, UdevPtr<udev_monitor> monitor, UniqueFd wakeFd,
                        MainThread& mainThread, std::function<void()> onChange)
      : udev_(std::move(context)),
        monitor_(std::move(monitor)),
        wakeFd_(std::move(wakeFd)),
        alive_(std::make_shared<bool>(true)) {
    auto handler = std::make_shared<std::function<void()>>(std::move(onChange));
    worker_ = std::thread([this, &mainThread, handler, alive = alive_] {
      Watch(mainThread, [handler, alive] {
        // Runs on the main thread, where the monitor is also destroyed: checked there, the flag
        // cannot change under the call.
        if (*alive) {
          (*handler)();
        }
      });
    });
  }

  ~UdevSerialPortMonitor() override {
    *alive_ = false;
    const std::uint64_t one = 1;
    // A fresh eventfd's counter is 0, so adding 1 cannot fail.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_.get(), &one, sizeof one);
    worker_.join();
  }

 private:
  void Watch(MainThread& mainThread, const std::function<void()>& report) {
    std::array<pollfd, 2> fds{
        {{udev_monitor_get_fd(monitor_.get()), POLLIN, 0}, {wakeFd_.get(), POLLIN, 0}}};
    for (;;) {
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) {
          continue;
        }
        return;
      }
      if (fds[1].revents != 0) {
        return;
      }
      // One plug can bring several events at once; they all lead to one rescan.
      bool changed = false;
      while (UdevPtr<udev_device> device{udev_monitor_receive_device(monitor_.get())}) {
        const std::string action = Text(udev_device_get_action(device.get()));
        changed = changed || action == "add" || action == "remove";
      }
      if (changed) {
        mainThread.Post(report);
      }
    }
  }

  UdevPtr<udev> udev_;
  UdevPtr<udev_monitor> monitor_;
  UniqueFd wakeFd_;
  // Main thread only.
  std::shared_ptr<bool> alive_;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<SerialPortSource> CreateSerialPortSource() {
  return std::make_unique<UdevSerialPortSource>();
}

std::unique_ptr<SerialPortMonitor> CreateSerialPortMonitor(MainThread& mainThread,
                                                           std::function<void()> onChange) {
  UdevPtr<udev> context(udev_new());
  if (!context) {
    return nullptr;
  }
  // udev's events, not the kernel's: they come once udev has made the device node and its links.
  UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
  UniqueFd wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!monitor || !wakeFd.valid() ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor.get()) < 0) {
    return nullptr;
  }
  return std::make_unique<UdevSerialPortMonitor>(
      std::move(context), std::move(monitor), std::move(wakeFd), mainThread, std::move(onChange));
}

}  // namespace quillbrook
