#include "engine/image/ImageDecoders.h"

#include "foundation/base/Limits.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace marqo {
namespace {

bool acceptableSize(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= limits::kImageMaxPixels && height <= limits::kImageMaxPixels &&
           width * height <= limits::kImageMaxPixels;
}

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnJpegError(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void ignoreJpegMessage(j_common_ptr) {}

// When the compressed data end early (or a marker cuts them short), libjpeg only warns and goes
// on to paint every missing block grey: a file of a hundred bytes whose header declares the
// largest image allowed would cost seconds and hundreds of MiB for a picture that is not there.
// So data that stop before a scan has reached its last row of blocks (iMCU row) refuse the image;
// a file that only lacks its end marker, or is cut inside a scan's last row, still decodes.
void onJpegMessage(j_common_ptr info, int level) {
    if (level >= 0 || !info->is_decompressor) return;  // trace messages; warnings are level -1
    const int code = info->err->msg_code;
    if (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER) return;
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_iMCU_row + 1 < decompress->total_iMCU_rows) jumpOnJpegError(info);
}

// Reads the header and sets the output up: RGBA at the smallest of the decoder's scales M/8
// whose output covers minWidth x minHeight (the whole size when none does). False for an image
// that is refused. Runs inside the caller's setjmp.
bool setUpJpeg(const std::vector<uint8_t>& bytes, jpeg_decompress_struct& info, uint64_t minWidth,
               uint64_t minHeight) {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (!acceptableSize(info.image_width, info.image_height)) return false;
    // Greyscale and YCbCr images come out as RGBA straight from the library; CMYK and YCCK
    // cannot be converted by it and are refused rather than read with the wrong pixel size.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) return false;
    info.out_color_space = JCS_EXT_RGBA;
    info.scale_denom = 8;
    for (unsigned num = 1; num <= 8; ++num) {
        info.scale_num = num;
        jpeg_calc_output_dimensions(&info);
        if (info.output_width >= minWidth && info.output_height >= minHeight) break;
    }
    return true;
}

// The bytes libjpeg keeps for the whole image when it must read every scan before the first
// row comes out (progressive and other multi-scan files): the coefficients of every block.
uint64_t jpegCoefficientBytes(jpeg_decompress_struct& info) {
    if (!jpeg_has_multiple_scans(&info)) return 0;
    const auto up = [](uint64_t value, uint64_t unit) { return (value + unit - 1) / unit; };
    uint64_t total = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const uint64_t width =
            up(uint64_t(info.image_width) * component.h_samp_factor, info.max_h_samp_factor);
        const uint64_t height =
            up(uint64_t(info.image_height) * component.v_samp_factor, info.max_v_samp_factor);
        total += up(width, DCTSIZE) * up(height, DCTSIZE) * DCTSIZE2 * sizeof(JCOEF);
    }
    return total;
}

// Everything libjpeg touches lives in this frame with no destructors, so the long jump back
// from the error handler skips nothing that must run.
bool decodeJpegInto(const std::vector<uint8_t>& bytes, jpeg_decompress_struct& info, JpegErrorManager& errors,
                    uint64_t minWidth, uint64_t minHeight, uint64_t& width, uint64_t& height, uint8_t*& out,
                    size_t& outSize) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpOnJpegError;
    errors.base.output_message = ignoreJpegMessage;
    errors.base.emit_message = onJpegMessage;
    if (setjmp(errors.jump)) return false;

    if (!setUpJpeg(bytes, info, minWidth, minHeight)) return false;
    jpeg_start_decompress(&info);
    if (info.output_components != 4) return false;

    width = info.output_width;
    height = info.output_height;
    outSize = static_cast<size_t>(width * height * 4);
    out = static_cast<uint8_t*>(std::malloc(outSize));
    if (!out) return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out + static_cast<size_t>(info.output_scanline) * width * 4;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool jpegDecodeBytesInto(const std::vector<uint8_t>& bytes, jpeg_decompress_struct& info,
                         JpegErrorManager& errors, uint64_t minWidth, uint64_t minHeight, uint64_t& total) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpOnJpegError;
    errors.base.output_message = ignoreJpegMessage;
    errors.base.emit_message = [](j_common_ptr, int) {};
    if (setjmp(errors.jump)) return false;
    if (!setUpJpeg(bytes, info, minWidth, minHeight)) return false;
    // The decoded rows, then their copy into the caller's buffer.
    total = uint64_t(info.output_width) * info.output_height * 4 * 2 + jpegCoefficientBytes(info);
    return true;
}

}  // namespace

bool decodeJpeg(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height,
                std::vector<uint8_t>& pixels, uint64_t minWidth, uint64_t minHeight) {
    if (bytes.empty()) return false;
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    uint8_t* out = nullptr;
    size_t outSize = 0;
    uint64_t w = 0, h = 0;
    const bool ok = decodeJpegInto(bytes, info, errors, minWidth, minHeight, w, h, out, outSize);
    jpeg_destroy_decompress(&info);
    if (ok) {
        pixels.assign(out, out + outSize);
        width = w;
        height = h;
    }
    std::free(out);
    return ok;
}

bool decodeJpeg(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height,
                std::vector<uint8_t>& pixels) {
    // The smallest scale covering the whole size is the whole size.
    return decodeJpeg(bytes, width, height, pixels, UINT64_MAX, UINT64_MAX);
}

bool decodePng(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height,
               std::vector<uint8_t>& pixels) {
    if (bytes.empty()) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (!acceptableSize(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = image.width;
    height = image.height;
    pixels = std::move(buffer);
    png_image_free(&image);
    return true;
}

uint64_t jpegDecodeBytes(const std::vector<uint8_t>& bytes, uint64_t minWidth, uint64_t minHeight) {
    if (bytes.empty()) return 0;
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    uint64_t total = 0;
    const bool ok = jpegDecodeBytesInto(bytes, info, errors, minWidth, minHeight, total);
    jpeg_destroy_decompress(&info);
    return ok ? total : 0;
}

uint64_t pngDecodeBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return 0;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return 0;
    uint64_t total = 0;
    if (acceptableSize(image.width, image.height)) total = uint64_t(image.width) * image.height * 4;
    png_image_free(&image);
    return total;
}

}  // namespace marqo
