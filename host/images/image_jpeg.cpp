// JPEG through libjpeg-turbo: rows decoded straight into the caller's rows in
// blue, green, red order and encoded from them a row at a time; the ICC profile and the
// resolution of a JPEG input are kept for a JPEG output. libjpeg reports
// errors by the error manager, which longjmps back here.
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/images/image_codecs.h"

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr common) {
    auto* errors = reinterpret_cast<JpegErrors*>(common->err);
    common->err->format_message(common, errors->message);
    std::longjmp(errors->jump, 1);
}

// A warning of lost pixel data is a failure: libjpeg warns of a file cut
// short or of damaged data and goes on, filling the missing rows with grey.
// Other warnings (an unknown JFIF revision, stray bytes between markers, a
// damaged profile, which is then not kept) and traces are kept quiet.
void OnJpegMessage(j_common_ptr common, int level) {
    if (level >= 0) return;
    switch (common->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_BOGUS_PROGRESSION: OnJpegError(common);
    }
}

struct JpegHeader {
    JDIMENSION width, height;
    bool cmyk;
};

bool ReadJpegHeader(jpeg_decompress_struct* jpeg, JpegErrors* errors, std::FILE* file, JpegHeader* header) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(jpeg);
    jpeg_stdio_src(jpeg, file);
    jpeg_save_markers(jpeg, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(jpeg, TRUE);
    header->width = jpeg->image_width;
    header->height = jpeg->image_height;
    header->cmyk = jpeg->jpeg_color_space == JCS_CMYK || jpeg->jpeg_color_space == JCS_YCCK;
    return true;
}

bool StartJpegRows(jpeg_decompress_struct* jpeg, JpegErrors* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg->out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(jpeg);
    return true;
}

bool ReadJpegRow(jpeg_decompress_struct* jpeg, JpegErrors* errors, uint8_t* pixels) {
    if (setjmp(errors->jump)) return false;
    JSAMPROW row = pixels;
    jpeg_read_scanlines(jpeg, &row, 1);
    return true;
}

bool FinishJpegRows(jpeg_decompress_struct* jpeg, JpegErrors* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg_finish_decompress(jpeg);
    return true;
}

void KeepProfile(jpeg_decompress_struct* jpeg, JpegErrors* errors, ImageExtras* extras) {
    if (setjmp(errors->jump)) return;
    JOCTET* profile = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(jpeg, &profile, &length)) {
        extras->iccProfile.assign(profile, profile + length);
        std::free(profile);
    }
}

}  // namespace

namespace {

// Rows decoded by libjpeg straight into the caller's row, in blue, green,
// red order; a progressive file's coefficients are held by libjpeg.
struct JpegReader : FormatRowReader {
    std::string name;
    JpegErrors errors{};
    jpeg_decompress_struct jpeg{};

    JpegReader() {
        jpeg.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = OnJpegError;
        errors.manager.emit_message = OnJpegMessage;
    }
    ~JpegReader() override { jpeg_destroy_decompress(&jpeg); }

    [[noreturn]] void Fail() { ImageFail(name, std::string("cannot decode the JPEG (") + errors.message + ")"); }

    void ReadRow(uint8_t* pixels, uint8_t*) override {
        if (!ReadJpegRow(&jpeg, &errors, pixels)) Fail();
    }

    void Finish(ImageExtras&) override {
        if (!FinishJpegRows(&jpeg, &errors)) Fail();
    }
};

}  // namespace

OpenedRows OpenJpegRows(const ImageSource& source) {
    auto reader = std::make_unique<JpegReader>();
    reader->name = source.name;
    jpeg_decompress_struct& jpeg = reader->jpeg;
    JpegHeader header{};
    if (!ReadJpegHeader(&jpeg, &reader->errors, source.file, &header)) {
        // In the Windows build's words, which checks the SOI itself.
        if (reader->errors.manager.msg_code == JERR_NO_SOI) ImageFail(source.name, "not a JPEG image");
        reader->Fail();
    }
    if (header.cmyk) ImageFail(source.name, kCmykJpeg);
    CheckDeclaredSize(header.width, header.height, source);
    OpenedRows opened;
    opened.layout.width = int32_t(header.width);
    opened.layout.height = int32_t(header.height);
    KeepProfile(&jpeg, &reader->errors, &opened.layout.extras);
    // Only a physical resolution: unit 0 states an aspect ratio, 1:1 in
    // every file that says nothing.
    if (jpeg.saw_JFIF_marker && jpeg.density_unit != 0 && jpeg.X_density && jpeg.Y_density)
        opened.layout.extras.resolution = ImageResolution{jpeg.density_unit, jpeg.X_density, jpeg.Y_density};
    if (!StartJpegRows(&jpeg, &reader->errors)) reader->Fail();
    opened.reader = std::move(reader);
    return opened;
}

namespace {

// The encoded bytes go to the file in stretches of 256 KB: libjpeg's own
// stdio destination writes 4 KB at a time, a system call each, which cost a
// 15 MB output some 12 ms. Failures are libjpeg's, as with its own.
constexpr size_t kJpegWriteBytes = size_t(256) << 10;

struct JpegDestination {
    jpeg_destination_mgr manager;
    std::FILE* file;
    // Left untouched beyond what the encoder fills.
    std::unique_ptr<JOCTET[]> buffer;
};

JpegDestination& DestinationOf(j_compress_ptr jpeg) { return *reinterpret_cast<JpegDestination*>(jpeg->dest); }

void RestartJpegBuffer(j_compress_ptr jpeg) {
    JpegDestination& destination = DestinationOf(jpeg);
    destination.manager.next_output_byte = destination.buffer.get();
    destination.manager.free_in_buffer = kJpegWriteBytes;
}

void WriteJpegBytes(j_compress_ptr jpeg, size_t length) {
    JpegDestination& destination = DestinationOf(jpeg);
    if (std::fwrite(destination.buffer.get(), 1, length, destination.file) != length) ERREXIT(jpeg, JERR_FILE_WRITE);
}

boolean EmptyJpegBuffer(j_compress_ptr jpeg) {
    WriteJpegBytes(jpeg, kJpegWriteBytes);
    RestartJpegBuffer(jpeg);
    return TRUE;
}

void EndJpegBytes(j_compress_ptr jpeg) {
    JpegDestination& destination = DestinationOf(jpeg);
    WriteJpegBytes(jpeg, kJpegWriteBytes - destination.manager.free_in_buffer);
    if (std::fflush(destination.file) != 0 || std::ferror(destination.file)) ERREXIT(jpeg, JERR_FILE_WRITE);
}

bool StartJpegWriting(jpeg_compress_struct* jpeg, JpegErrors* errors, JpegDestination* destination,
                      const ImageLayout* layout, int quality) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_compress(jpeg);
    destination->manager.init_destination = RestartJpegBuffer;
    destination->manager.empty_output_buffer = EmptyJpegBuffer;
    destination->manager.term_destination = EndJpegBytes;
    jpeg->dest = &destination->manager;
    jpeg->image_width = JDIMENSION(layout->width);
    jpeg->image_height = JDIMENSION(layout->height);
    jpeg->input_components = 3;
    jpeg->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(jpeg);
    jpeg_set_quality(jpeg, quality, TRUE);
    const ImageExtras& extras = layout->extras;
    const bool carried = extras.from == ImageFormat::Jpeg;
    if (carried && extras.resolution) {
        jpeg->density_unit = extras.resolution->unit;
        jpeg->X_density = UINT16(extras.resolution->x);
        jpeg->Y_density = UINT16(extras.resolution->y);
    }
    jpeg_start_compress(jpeg, TRUE);
    if (carried && !extras.iccProfile.empty())
        jpeg_write_icc_profile(jpeg, extras.iccProfile.data(), unsigned(extras.iccProfile.size()));
    return true;
}

bool WriteJpegRow(jpeg_compress_struct* jpeg, JpegErrors* errors, const uint8_t* pixels) {
    if (setjmp(errors->jump)) return false;
    JSAMPROW row = const_cast<JSAMPROW>(pixels);
    jpeg_write_scanlines(jpeg, &row, 1);
    return true;
}

bool FinishJpegWriting(jpeg_compress_struct* jpeg, JpegErrors* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg_finish_compress(jpeg);
    return true;
}

// Rows handed to libjpeg as they come.
struct JpegWriter : FormatRowWriter {
    JpegErrors errors{};
    jpeg_compress_struct jpeg{};
    JpegDestination destination{};

    explicit JpegWriter(std::FILE* file) {
        destination.file = file;
        destination.buffer.reset(new JOCTET[kJpegWriteBytes]);
        jpeg.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = OnJpegError;
        errors.manager.emit_message = OnJpegMessage;
    }
    ~JpegWriter() override { jpeg_destroy_compress(&jpeg); }

    [[noreturn]] void Fail() { throw HostError(std::string("cannot encode the JPEG (") + errors.message + ")"); }

    void WriteRow(int32_t, const uint8_t* pixels, const uint8_t*) override {
        if (!WriteJpegRow(&jpeg, &errors, pixels)) Fail();
    }

    void Finish() override {
        if (!FinishJpegWriting(&jpeg, &errors)) Fail();
    }
};

}  // namespace

std::unique_ptr<FormatRowWriter> CreateJpegRows(std::FILE* file, const ImageLayout& layout, int quality) {
    static_assert(kJpegMaxSide == JPEG_MAX_DIMENSION);
    CheckJpegSides(layout);
    auto writer = std::make_unique<JpegWriter>(file);
    if (!StartJpegWriting(&writer->jpeg, &writer->errors, &writer->destination, &layout, quality)) writer->Fail();
    return writer;
}
