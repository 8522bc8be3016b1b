/*
 * Checks PNG writing and reading by round trips: pixels go out through Encode or Write, come back
 * through Decode or Read, and must match exactly. The first test also bounds the compressed size.
 * The last one feeds Decode broken input, which it must refuse, and checks that an empty picture
 * cannot be written.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <cstring>

#include "desktop/PngImage.h"
#include "support/TempHome.h"

using Desktop::PngImage;

TEST(PngImage, APictureIsWrittenCompressed) {
    // A screen of flat colours, as the app's screens mostly are: far smaller than its pixels.
    PngImage image(540, 960);
    for (std::size_t i = 0; i < image.rgba().size(); i += 4) {
        // i / 4 is the pixel number and dividing it by 540 gives the row, so rows 0 to 99 get one
        // colour, rows 100 to 199 the other, and so on.
        const bool band = (i / 4) / 540 % 200 < 100;
        image.rgba()[i] = band ? 255 : 20;
        image.rgba()[i + 1] = 246;
        image.rgba()[i + 2] = 233;
        image.rgba()[i + 3] = 255;
    }
    const auto bytes = image.Encode();
    ASSERT_GT(bytes.size(), 33u);
    // The pixels take 540 * 960 * 4 = 2,073,600 bytes, so the file must stay under 41,472.
    EXPECT_LT(bytes.size(), image.rgba().size() / 50);
    auto back = PngImage::Decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba(), image.rgba());
}

TEST(PngImage, AWrittenPictureReadsBackPixelForPixel) {
    TestSupport::TempHome home;
    // Wider than one stored block (65535 bytes), so the stream has several.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{300, 200}}) {
        PngImage image(w, h);
        for (std::size_t i = 0; i < image.rgba().size(); ++i)
            image.rgba()[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
        const auto file = home.path() / ("p" + std::to_string(w) + ".png");
        ASSERT_EQ(image.Write(file), "");
        std::string error;
        auto back = PngImage::Read(file, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width(), w);
        EXPECT_EQ(back->height(), h);
        EXPECT_EQ(back->rgba(), image.rgba());
    }
}

TEST(PngImage, ReadingRefusesDamagedFiles) {
    PngImage image(4, 4);
    auto bytes = image.Encode();
    std::string error;
    auto damaged = bytes;
    const std::string idat = "IDAT";
    const auto at = std::search(damaged.begin(), damaged.end(), idat.begin(), idat.end());
    ASSERT_NE(at, damaged.end());
    // A PNG chunk is a big-endian length, a type, the data and a checksum, so the length sits in
    // the four bytes before "IDAT".
    const std::size_t length = (std::size_t(at[-4]) << 24) | (std::size_t(at[-3]) << 16) | (std::size_t(at[-2]) << 8) |
                               at[-1];
    at[4 + static_cast<long>(length)] ^= 0xFF;  // the image data's checksum no longer matches it
    EXPECT_FALSE(PngImage::Decode(damaged, &error));
    EXPECT_NE(error.find("checksum"), std::string::npos);
    // Twenty bytes end inside the header chunk: 8 of signature, 8 of length and type, then 4 of
    // its 13 data bytes.
    EXPECT_FALSE(PngImage::Decode({bytes.begin(), bytes.begin() + 20}, &error));
    EXPECT_FALSE(PngImage::Decode({'G', 'I', 'F', '8'}, &error));
    EXPECT_EQ(PngImage().Write("/nonexistent-dir/x.png"), "the picture is empty");
}
