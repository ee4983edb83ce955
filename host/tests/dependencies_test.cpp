// A short, real use of every system library the host links, so a missing or broken
// development package fails here rather than deep inside a feature.
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <unicode/uidna.h>
#include <va/va.h>
#include <wels/codec_api.h>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <array>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "framework/toolkit.hpp"

TEST(Dependencies, QtModulesLink) {
  const auto info = nuvik::framework::toolkit_info();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test for
  // major version 6.
  EXPECT_EQ(info.qt_version.rfind("6.", 0), 0U) << info.qt_version;
  EXPECT_EQ(info.web_engine_class, "QWebEngineView");
  EXPECT_EQ(info.web_channel_class, "QWebChannel");
  EXPECT_EQ(info.keychain_job_class, "QKeychain::ReadPasswordJob");
}

TEST(Dependencies, CurlSpeaksHttpsThroughOpenSsl) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(info, nullptr);
  // Being able to link curl does not show that TLS was built in, so the feature bit, the backend's
  // name and the protocol list are each examined.
  EXPECT_TRUE(info->features & CURL_VERSION_SSL);
  ASSERT_NE(info->ssl_version, nullptr);
  EXPECT_NE(std::string_view(info->ssl_version).find("OpenSSL"), std::string_view::npos) << info->ssl_version;
  bool https = false;
  // The protocol list ends with a null pointer, which stops the loop.
  for (const char* const* p = info->protocols; *p != nullptr; ++p) https = https || std::string_view(*p) == "https";
  EXPECT_TRUE(https);
}

TEST(Dependencies, BrotliRoundTrip) {
  const std::string text(4096, 'n');
  std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(text.size()));
  // Goes in as the buffer's capacity and comes back as the number of bytes written; the unpacked
  // size below works the same way.
  std::size_t packed_size = packed.size();
  ASSERT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &packed_size, packed.data()));
  // One letter repeated 4096 times must shrink below 409 bytes, which shows that real compression
  // took place.
  EXPECT_LT(packed_size, text.size() / 10);
  std::string unpacked(text.size(), '\0');
  std::size_t unpacked_size = unpacked.size();
  ASSERT_EQ(BrotliDecoderDecompress(packed_size, packed.data(), &unpacked_size,
                                    reinterpret_cast<std::uint8_t*>(unpacked.data())),
            BROTLI_DECODER_RESULT_SUCCESS);
  // The target was filled with zero bytes, so output that stopped short would differ from the
  // text.
  EXPECT_EQ(unpacked, text);
}

TEST(Dependencies, JsonRoundTrip) {
  // The number is the largest unsigned 64-bit value. It does not fit a signed integer, and a
  // double would round it, so the parser must keep it as unsigned.
  const auto value = nlohmann::json::parse(R"({"sourceId":"display:0","k":true,"t":18446744073709551615})");
  EXPECT_EQ(value.at("sourceId"), "display:0");
  EXPECT_EQ(value.at("t").get<std::uint64_t>(), UINT64_MAX);
  EXPECT_EQ(nlohmann::json::parse(value.dump()), value);
}

TEST(Dependencies, IcuUts46NonTransitional) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  std::array<char, 256> out{};
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  // Non-transitional processing keeps the sharp s instead of mapping it to "ss".
  const char* name = "fa\xC3\x9F.example";
  // Failure is reported in two places: the status tells whether the call worked, and the info
  // structure collects problems with the name itself. Both have to be checked.
  const int32_t length = uidna_nameToASCII_UTF8(idna, name, static_cast<int32_t>(std::strlen(name)), out.data(),
                                                static_cast<int32_t>(out.size()), &info, &status);
  // Closed before the assertion, which would leave the test early on failure and skip the release.
  uidna_close(idna);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  EXPECT_EQ(info.errors, 0U);
  EXPECT_EQ(std::string(out.data(), static_cast<std::size_t>(length)), "xn--fa-hia.example");
}

TEST(Dependencies, OpenH264CreatesAnEncoder) {
  ISVCEncoder* encoder = nullptr;
  ASSERT_EQ(WelsCreateSVCEncoder(&encoder), 0);
  ASSERT_NE(encoder, nullptr);
  // The encoder is released through the library's own destroy function, the counterpart of the
  // call that made it. The version query below does not need an instance.
  WelsDestroySVCEncoder(encoder);
  const OpenH264Version version = WelsGetCodecVersion();
  EXPECT_GE(version.uMajor, 2U);
}

TEST(Dependencies, TurboJpegEncodes) {
  tjhandle handle = tjInitCompress();
  ASSERT_NE(handle, nullptr);
  // 16 by 16 pixels of 4 bytes each, 1024 bytes in all, filled with one value.
  std::vector<unsigned char> bgra(16 * 16 * 4, 0x80);
  unsigned char* jpeg = nullptr;
  unsigned long jpeg_size = 0;
  // The pitch of 0 means tightly packed rows, here 64 bytes. The null output pointer with size 0
  // lets the library allocate the JPEG, so it has to be released with tjFree.
  ASSERT_EQ(tjCompress2(handle, bgra.data(), 16, 0, 16, TJPF_BGRA, &jpeg, &jpeg_size, TJSAMP_420, 80, 0), 0)
      << tjGetErrorStr2(handle);
  ASSERT_GE(jpeg_size, 4UL);
  // A JPEG begins with the marker bytes FF D8; the size was asserted first so that these reads
  // stay inside the buffer.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  tjFree(jpeg);
  tjDestroy(handle);
}

TEST(Dependencies, LibavcodecKnowsH264) {
  EXPECT_GT(avcodec_version(), 0U);
  // The lookup returns null when libavcodec was built without an H.264 decoder, which a version
  // check alone would not reveal.
  EXPECT_NE(avcodec_find_decoder(AV_CODEC_ID_H264), nullptr);
  // Turning a status into text needs no VA display, so libva is exercised on machines without a
  // graphics device.
  EXPECT_STRNE(vaErrorStr(VA_STATUS_SUCCESS), "");
}

TEST(Dependencies, X11ExtensionsLink) {
  // No display is needed to prove the libraries resolve; capture tests open one under Xvfb.
  const std::array<const void*, 5> entry_points{
      reinterpret_cast<const void*>(&XOpenDisplay), reinterpret_cast<const void*>(&XShmGetImage),
      reinterpret_cast<const void*>(&XRRGetMonitors), reinterpret_cast<const void*>(&XFixesGetCursorImage),
      reinterpret_cast<const void*>(&XCompositeQueryExtension)};
  for (const void* entry : entry_points) EXPECT_NE(entry, nullptr);
}
