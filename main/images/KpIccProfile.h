#ifndef KPICCPROFILE_H
#define KPICCPROFILE_H

// Colour profiles in JPEG files, embedded the ICC way: APP2 markers
// whose data start with "ICC_PROFILE\0", the marker's sequence number (from 1) and the number
// of markers, followed by at most 65519 bytes of the profile.

#include <cstdio>
#include <jpeglib.h>

// Largest number of profile bytes in one marker (65533 bytes of marker data less 14).
const unsigned int kIccMaxBytesInMarker = 65519;
// Bytes before the profile part of each marker.
const unsigned int kIccMarkerHeaderLength = 14;

// Asks the decompressor to keep every APP2 marker (up to 65535 bytes).  Call after the
// decompressor was created and before jpeg_read_header.
void setup_read_icc_profile(j_decompress_ptr cinfo);

// After jpeg_read_header: joins the kept ICC markers in sequence order (they may appear in
// any order).  True with a buffer from malloc (the caller frees it) and its length; false with
// a null buffer and length 0 when there is no profile or the markers are incomplete or
// inconsistent (a count that differs, a sequence number of 0, above the count or repeated).
bool read_icc_profile(j_decompress_ptr cinfo, JOCTET** icc_data_ptr, unsigned int* icc_data_len);

// Writes the profile as APP2 markers.  Call after jpeg_start_compress and before the first
// scan line.  A length of 0 writes nothing; so does a profile that would need more than 255
// markers (a warning is written).
void write_icc_profile(j_compress_ptr cinfo, const JOCTET* icc_data_ptr,
                       unsigned int icc_data_len);

// True for an APP2 marker with at least 14 data bytes that begins with "ICC_PROFILE\0".
bool marker_is_icc(jpeg_saved_marker_ptr marker);

#endif // KPICCPROFILE_H
