/*
 * Feeds PNG bytes to the texture decoder and checks the pixels that come back or the error that is
 * thrown. Ordinary images come from RowCodedPng, which writes the coordinates of a pixel into its
 * colour, so that Coded can tell which file pixel a read landed on. PngBytes assembles the
 * palettes, oversized headers and missing pixel data chunk by chunk, starting with Header and
 * finishing with End. Files are read through an engine whose assets folder is either a temporary
 * one or the shipped one.
 */
#include "platform/graphics/texture2d.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "helpers/temp_dir.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

namespace {

// A PNG of `width` x `height` whose pixel at column x and row y from the TOP is (x, y, 7, 255),
// the way image files count rows.
std::string RowCodedPng(int width, int height) {
    // Sized up front: GCC 12 at -O3 takes growing an empty vector here for an overflow.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
    // Alpha keeps the 255 of the fill. Coordinates are cut to a byte, so columns or rows past 255
    // would repeat earlier codes; the images made here are at most 64 a side.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(x);
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = 7;
        }
    std::string png;
    stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            // Appending keeps the result right however many pieces the writer hands over.
            static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

// PNG files written byte by byte, for headers and chunks an encoder would never write.
class PngBytes {
  public:
    static constexpr std::uint8_t kPalette = 3, kRgba = 6;

    // Width and height go in unchecked, so a header can claim a size with no pixels behind it. It
    // has to be the first call, because IHDR must open a PNG.
    PngBytes& Header(std::uint32_t width, std::uint32_t height, std::uint8_t colorType) {
        std::string ihdr;
        Put32(ihdr, width);
        Put32(ihdr, height);
        ihdr += {8, static_cast<char>(colorType), 0, 0, 0};  // 8 bits, no interlace
        return Chunk("IHDR", ihdr);
    }
    // The length counts the data alone, while the checksum covers the type and the data, as PNG
    // requires.
    PngBytes& Chunk(const std::string& type, const std::string& data) {
        Put32(bytes_, static_cast<std::uint32_t>(data.size()));
        const std::string body = type + data;
        bytes_ += body;
        Put32(bytes_, Crc(body));
        return *this;
    }
    // Scanlines (each a filter byte, 0, then the row) in one stored, uncompressed deflate block.
    PngBytes& Pixels(const std::string& scanlines) {
        // Two bytes of zlib header, then the byte that marks a final, stored block.
        std::string z = {0x78, 0x01, 0x01};
        // A stored block gives its length in 16 bits, low byte first, followed by its complement,
        // so the scanlines may take at most 65535 bytes. For the 1040 bytes of a 16 x 16 RGBA
        // image (0x0410) this writes 10 04 ef fb.
        const auto n = static_cast<std::uint16_t>(scanlines.size());
        z += {static_cast<char>(n & 0xff), static_cast<char>(n >> 8), static_cast<char>(~n & 0xff),
              static_cast<char>((~n >> 8) & 0xff)};
        z += scanlines;
        // Adler-32 of the uncompressed bytes, which closes a zlib stream. Unlike the block length
        // it is stored high byte first.
        std::uint32_t a = 1, b = 0;
        for (unsigned char c : scanlines) {
            a = (a + c) % 65521;
            b = (b + a) % 65521;
        }
        Put32(z, (b << 16) | a);
        return Chunk("IDAT", z);
    }
    // Returns a copy, so the result outlives the temporary builder that a chain of calls starts
    // from.
    std::string End() { return Chunk("IEND", "").bytes_; }

  private:
    static void Put32(std::string& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
    }
    static std::uint32_t Crc(const std::string& data) {
        std::uint32_t crc = 0xffffffffu;
        for (unsigned char c : data) {
            crc ^= c;
            // The subtraction gives a mask of all ones when the low bit is set and zero otherwise,
            // so the polynomial is applied without a branch.
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }
    std::string bytes_ = "\x89PNG\r\n\x1a\n";
};

// Column and file row (from the top) a pixel was coded with.
std::pair<int, int> Coded(const glm::vec4& pixel) {
    // Adding a half rounds to the nearest code; plain truncation could turn a 3 that came back as
    // 2.9999 into a 2.
    return {static_cast<int>(pixel.r * 255.0f + 0.5f), static_cast<int>(pixel.g * 255.0f + 0.5f)};
}

TEST(Texture2D, RowZeroIsTheBottomAndReadsWrapBothWays) {
    const auto texture = engine::Texture2D::Decode(RowCodedPng(4, 3), "coded.png");
    ASSERT_EQ(texture->width(), 4);
    ASSERT_EQ(texture->height(), 3);
    // With three rows the middle one is row 1 from either end, so this checks channel order and
    // scale apart from the flip.
    EXPECT_EQ(texture->GetPixel(1, 1), glm::vec4(1.0f, 1.0f, 7.0f, 255.0f) / 255.0f);
    struct Case {
        int x, y;
        std::pair<int, int> coded;  // column, file row
    } cases[] = {
        {0, 0, {0, 2}},    // the bottom row is the file's last
        {3, 2, {3, 0}},    // the top row is the file's first
        {-1, -1, {3, 0}},  // one past the left and bottom edges: the right column, top row
        {4, 3, {0, 2}},    // one past the right and top edges: back to the start
        {-9, 7, {3, 1}},   // several widths away
        {1, -300, {1, 2}},
    };
    // Wrapping has to round towards minus infinity: column -9 of 4 is 3, where C++'s % would give
    // -1. Row 7 of 3 is 1 from the bottom, which is file row 1.
    for (const Case& c : cases)
        EXPECT_EQ(Coded(texture->GetPixel(c.x, c.y)), c.coded) << c.x << ", " << c.y;
}

TEST(Texture2D, LoadsFromTheEngineAssetsFolderAndNamesTheFileItCannotUse) {
    test_helpers::TempDir assets;
    assets.Write("textures/coded.png", RowCodedPng(2, 2));
    assets.Write("textures/corrupt.png", "\x89PNG\r\n\x1a\nnot really");
    // The signature and IHDR take 33 bytes, so the size can still be read and the failure has to
    // come from what follows.
    assets.Write("textures/truncated.png", RowCodedPng(64, 64).substr(0, 120));
    engine::Engine e({.dataDir = {}, .assetsDir = assets.path(), .seed = 0, .openStore = false});

    const auto texture = engine::Texture2D::Load(e, "textures/coded.png");
    EXPECT_EQ(texture->name(), "textures/coded.png");
    // Row 0 of a two-row image is file row 1, so a loaded file is flipped just as decoded bytes
    // are.
    EXPECT_EQ(Coded(texture->GetPixel(1, 0)), std::make_pair(1, 1));

    for (const std::string path : {"textures/corrupt.png", "textures/truncated.png",
                                   "textures/missing.png", "../outside.png"}) {
        try {
            engine::Texture2D::Load(e, path);
            ADD_FAILURE() << path << " loaded";
        } catch (const engine::DataError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

// Two palette entries, opaque red and fully transparent blue, with one index byte per pixel. The
// strings carry explicit lengths because a literal would otherwise end at its first zero byte. The
// second pixel must keep its blue although its alpha is 0.
TEST(Texture2D, PalettedPngWithTransparencyDecodesToRgba) {
    const std::string png = PngBytes()
                                .Header(2, 1, PngBytes::kPalette)
                                .Chunk("PLTE", std::string("\xff\x00\x00\x00\x00\xff", 6))
                                .Chunk("tRNS", std::string("\xff\x00", 2))
                                .Pixels(std::string("\x00\x00\x01", 3))
                                .End();
    const auto texture = engine::Texture2D::Decode(png, "paletted.png");
    EXPECT_EQ(texture->GetPixel(0, 0), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(texture->GetPixel(1, 0), glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
}

// The two oversized files have no pixel data, so their errors can only come from the header. 5000
// x 5000 at 4 bytes a pixel is 100,000,000 bytes, about 95 MiB. The last case has an acceptable
// size and therefore gets as far as decoding.
TEST(Texture2D, RefusesAnythingButAPngAndHugeImagesBeforeDecodingThem) {
    std::string sixteen;  // 16 rows of 16 pixels (64, 64, 64, 64), each after filter byte 0
    for (int y = 0; y < 16; ++y) sixteen += '\0' + std::string(16 * 4, '\x40');
    const std::string whole = PngBytes().Header(16, 16, PngBytes::kRgba).Pixels(sixteen).End();
    struct Case {
        const char* name;
        std::string bytes;
        const char* mention;
    } cases[] = {
        {"tiny PGM", std::string("P5\n1 1\n255\n\x00\x00", 13), "not an image"},
        {"empty", "", "not an image"},
        {"GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00", "not an image"},
        {"100000 a side", PngBytes().Header(100000, 100000, PngBytes::kRgba).End(),
         "100000x100000 is not a size"},
        {"too many bytes", PngBytes().Header(5000, 5000, PngBytes::kRgba).End(), "MiB"},
        {"cut in its pixels", whole.substr(0, whole.size() / 2), "cannot decode"},
        {"no pixels", PngBytes().Header(16, 16, PngBytes::kRgba).End(), "cannot decode"},
    };
    // The uncut file must decode, or the cut case below would prove nothing about the cut.
    ASSERT_EQ(engine::Texture2D::Decode(whole, "whole.png")->GetPixel(3, 3),
              glm::vec4(64 / 255.0f));
    for (const Case& c : cases) {
        try {
            engine::Texture2D::Decode(c.bytes, "bad.png");
            ADD_FAILURE() << c.name << " decoded";
        } catch (const engine::DataError& error) {
            const std::string what = error.what();
            EXPECT_EQ(what.rfind("bad.png: ", 0), 0u) << c.name << ": " << what;
            EXPECT_NE(what.find(c.mention), std::string::npos) << c.name << ": " << what;
        }
    }
}

// A 2 x 2 RGBA image needs 16 bytes and gets 15. For 0 x 0 the empty data does match, so there it
// is the size itself that is refused.
TEST(Texture2D, RefusesPixelDataThatDoesNotFitItsSize) {
    EXPECT_THROW(engine::Texture2D("t", 2, 2, std::vector<std::uint8_t>(15)),
                 std::invalid_argument);
    EXPECT_THROW(engine::Texture2D("t", 0, 0, {}), std::invalid_argument);
}

TEST(Texture2D, TheShippedPaintPickerRunsFromWhiteThroughColourToBlack) {
    engine::Engine e(
        {.dataDir = {}, .assetsDir = STUNTDRIVE_SOURCE_ASSETS, .seed = 0, .openStore = false});
    const auto picker = engine::Texture2D::Load(e, "textures/color_picker.png");
    ASSERT_EQ(picker->width(), 256);
    ASSERT_EQ(picker->height(), 256);
    for (int x : {0, 100, 255}) {
        EXPECT_EQ(picker->GetPixel(x, 255), glm::vec4(1.0f)) << x;                  // top: white
        EXPECT_EQ(picker->GetPixel(x, 0), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) << x;  // black
    }
    EXPECT_EQ(picker->GetPixel(0, 128), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));  // red at the left
    // 85 of 255 steps is a third of the hue circle. The bounds are loose because this column need
    // not be pure green.
    const glm::vec4 third = picker->GetPixel(85, 128);  // a third of the way round: green
    EXPECT_GT(third.g, 0.95f);
    EXPECT_LT(third.r + third.b, 0.05f);
}

}  // namespace
