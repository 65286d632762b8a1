// gif_decoder_win32.cpp: the frames of a GIF file as Windows Imaging Component reads them.
#include "ui/win32/gif_decoder_win32.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstdio>
#include <utility>

namespace quillbrook {

namespace {

// Holds one reference of a COM object and gives it back at the end of its scope.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (object_ != nullptr) {
      object_->Release();
    }
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;

  T* operator->() const { return object_; }
  T* Get() const { return object_; }
  T** Out() { return &object_; }
  void** OutVoid() { return reinterpret_cast<void**>(&object_); }

 private:
  T* object_ = nullptr;
};

// COM on this thread for the time of a decoding, where the thread has none yet.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) {
      CoUninitialize();
    }
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

  // A thread already in the other apartment kind can use WIC all the same.
  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

std::string Failure(const char* what, HRESULT result) {
  char text[160];
  std::snprintf(text, sizeof(text), "%s failed (error 0x%08lX)", what,
                static_cast<unsigned long>(result));
  return text;
}

// A number of the frame's metadata, or `fallback` where the file gives none of that type.
unsigned MetadataNumber(IWICMetadataQueryReader* reader, const wchar_t* name, unsigned fallback) {
  if (reader == nullptr) {
    return fallback;
  }
  PROPVARIANT value;
  PropVariantInit(&value);
  unsigned number = fallback;
  if (SUCCEEDED(reader->GetMetadataByName(name, &value))) {
    if (value.vt == VT_UI1) {
      number = value.bVal;
    } else if (value.vt == VT_UI2) {
      number = value.uiVal;
    }
  }
  PropVariantClear(&value);
  return number;
}

GifDisposal DisposalOf(unsigned code) {
  switch (code) {
    case 2:
      return GifDisposal::kRestoreBackground;
    case 3:
      return GifDisposal::kRestorePrevious;
    default:
      // 0 (not said), 1 (leave in place) and the values the format reserves.
      return GifDisposal::kKeep;
  }
}

// One frame's rectangle, pixels, disposal and delay; an error text when WIC refuses any of them.
std::string ReadFrame(IWICBitmapDecoder* decoder, UINT index, RawGifFrame& frame) {
  Com<IWICBitmapFrameDecode> source;
  if (const HRESULT result = decoder->GetFrame(index, source.Out()); FAILED(result)) {
    return Failure("Reading a frame of the picture", result);
  }
  Com<IWICMetadataQueryReader> metadata;
  // A frame without metadata (the reader stays null) is drawn at the top left and kept, with no
  // delay of its own.
  source->GetMetadataQueryReader(metadata.Out());
  frame.left = static_cast<int>(MetadataNumber(metadata.Get(), L"/imgdesc/Left", 0));
  frame.top = static_cast<int>(MetadataNumber(metadata.Get(), L"/imgdesc/Top", 0));
  frame.disposal = DisposalOf(MetadataNumber(metadata.Get(), L"/grctlext/Disposal", 0));
  frame.delayCentiseconds = static_cast<int>(MetadataNumber(metadata.Get(), L"/grctlext/Delay", 0));

  // The frame's palette marks its transparent colour with an alpha of 0, which the conversion
  // keeps.
  Com<IWICBitmapSource> converted;
  if (const HRESULT result =
          WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, source.Get(), converted.Out());
      FAILED(result)) {
    return Failure("Converting a frame of the picture", result);
  }
  UINT width = 0;
  UINT height = 0;
  if (const HRESULT result = converted->GetSize(&width, &height); FAILED(result)) {
    return Failure("Reading the size of a frame of the picture", result);
  }
  frame.width = static_cast<int>(width);
  frame.height = static_cast<int>(height);
  frame.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  // 32-bit BGRA is 0xAARRGGBB in a little-endian word.
  const HRESULT copied =
      converted->CopyPixels(nullptr, width * 4, static_cast<UINT>(frame.pixels.size() * 4),
                            reinterpret_cast<BYTE*>(frame.pixels.data()));
  if (FAILED(copied)) {
    return Failure("Copying the pixels of a frame of the picture", copied);
  }
  return {};
}

}  // namespace

DecodedGif DecodeGif(std::span<const std::byte> bytes) {
  DecodedGif decoded;
  ComScope com;
  if (!com.Usable()) {
    decoded.error = Failure("Starting COM for reading the picture", com.Result());
    return decoded;
  }
  Com<IWICImagingFactory> factory;
  if (const HRESULT result =
          CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IWICImagingFactory, factory.OutVoid());
      FAILED(result)) {
    decoded.error = Failure("Starting the Windows Imaging Component", result);
    return decoded;
  }
  Com<IWICStream> stream;
  if (const HRESULT result = factory->CreateStream(stream.Out()); FAILED(result)) {
    decoded.error = Failure("Making a stream for the picture", result);
    return decoded;
  }
  // WIC only reads the bytes, though its signature asks for writable ones.
  auto* data = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(bytes.data()));
  if (const HRESULT result = stream->InitializeFromMemory(data, static_cast<DWORD>(bytes.size()));
      FAILED(result)) {
    decoded.error = Failure("Reading the picture from memory", result);
    return decoded;
  }
  Com<IWICBitmapDecoder> decoder;
  if (const HRESULT result = factory->CreateDecoderFromStream(
          stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out());
      FAILED(result)) {
    decoded.error = Failure("Recognising the picture's format", result);
    return decoded;
  }
  GUID format{};
  if (FAILED(decoder->GetContainerFormat(&format)) ||
      !IsEqualGUID(format, GUID_ContainerFormatGif)) {
    decoded.error = "The picture is not a GIF";
    return decoded;
  }
  UINT count = 0;
  if (const HRESULT result = decoder->GetFrameCount(&count); FAILED(result)) {
    decoded.error = Failure("Counting the frames of the picture", result);
    return decoded;
  }
  for (UINT index = 0; index < count; ++index) {
    RawGifFrame frame;
    if (std::string error = ReadFrame(decoder.Get(), index, frame); !error.empty()) {
      decoded.frames.clear();
      decoded.error = std::move(error);
      return decoded;
    }
    decoded.frames.push_back(std::move(frame));
  }
  if (decoded.frames.empty()) {
    decoded.error = "The picture has no frames";
  }
  return decoded;
}

}  // namespace quillbrook
