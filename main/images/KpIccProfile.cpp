#include "KpIccProfile.h"

#include <QtCore/QDebug>

#include <cstdlib>
#include <cstring>

namespace {

const int kIccMarker = JPEG_APP0 + 2;
const char kIccIdentifier[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};
const unsigned int kIccMaxMarkers = 255;

} // namespace

void setup_read_icc_profile(j_decompress_ptr cinfo)
{
    jpeg_save_markers(cinfo, kIccMarker, 0xFFFF);
}

bool marker_is_icc(jpeg_saved_marker_ptr marker)
{
    return marker && marker->marker == kIccMarker
        && marker->data_length >= kIccMarkerHeaderLength && marker->data
        && std::memcmp(marker->data, kIccIdentifier, sizeof(kIccIdentifier)) == 0;
}

bool read_icc_profile(j_decompress_ptr cinfo, JOCTET** icc_data_ptr, unsigned int* icc_data_len)
{
    *icc_data_ptr = nullptr;
    *icc_data_len = 0;

    int numMarkers = 0;
    bool seen[kIccMaxMarkers + 1] = {};
    unsigned int partLength[kIccMaxMarkers + 1] = {};
    const JOCTET* partData[kIccMaxMarkers + 1] = {};

    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (!marker_is_icc(m))
            continue;
        const int count = m->data[13];
        if (numMarkers == 0)
            numMarkers = count;
        else if (numMarkers != count)
            return false;
        const int seq = m->data[12];
        if (seq <= 0 || seq > numMarkers || seen[seq])
            return false;
        seen[seq] = true;
        partLength[seq] = m->data_length - kIccMarkerHeaderLength;
        partData[seq] = m->data + kIccMarkerHeaderLength;
    }

    if (numMarkers == 0)
        return false;

    unsigned int total = 0;
    for (int seq = 1; seq <= numMarkers; ++seq) {
        if (!seen[seq])
            return false;
        total += partLength[seq];
    }
    if (total == 0)
        return false;

    JOCTET* data = static_cast<JOCTET*>(std::malloc(total));
    if (!data)
        return false;
    unsigned int offset = 0;
    for (int seq = 1; seq <= numMarkers; ++seq) {
        std::memcpy(data + offset, partData[seq], partLength[seq]);
        offset += partLength[seq];
    }
    *icc_data_ptr = data;
    *icc_data_len = total;
    return true;
}

void write_icc_profile(j_compress_ptr cinfo, const JOCTET* icc_data_ptr,
                       unsigned int icc_data_len)
{
    if (icc_data_len == 0 || !icc_data_ptr)
        return;

    const unsigned int numMarkers =
        (icc_data_len + kIccMaxBytesInMarker - 1) / kIccMaxBytesInMarker;
    if (numMarkers > kIccMaxMarkers) {
        qWarning().noquote() << QStringLiteral(
            "write_icc_profile --- WARNING: colour profile of %1 bytes needs more than 255 "
            "markers; it is not written.").arg(icc_data_len);
        return;
    }

    unsigned int remaining = icc_data_len;
    unsigned int seq = 1;
    while (remaining > 0) {
        const unsigned int part = remaining < kIccMaxBytesInMarker ? remaining
                                                                   : kIccMaxBytesInMarker;
        jpeg_write_m_header(cinfo, kIccMarker, part + kIccMarkerHeaderLength);
        for (char c : kIccIdentifier)
            jpeg_write_m_byte(cinfo, static_cast<unsigned char>(c));
        jpeg_write_m_byte(cinfo, static_cast<int>(seq));
        jpeg_write_m_byte(cinfo, static_cast<int>(numMarkers));
        for (unsigned int i = 0; i < part; ++i)
            jpeg_write_m_byte(cinfo, *icc_data_ptr++);
        remaining -= part;
        ++seq;
    }
}
