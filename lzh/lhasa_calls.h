// liblhasa's calls, from a module of their own opened at the first archive unpacked, so that a
// program that unpacks none never loads liblhasa. The module hands back this table.
#pragma once

#include <lhasa.h>

#include <cstddef>
#include <string>

extern "C" {

struct Pc98LhasaCalls {
    LHAInputStream* (*input_stream_new)(const LHAInputStreamType* type, void* handle);
    void (*input_stream_free)(LHAInputStream* stream);
    LHAReader* (*reader_new)(LHAInputStream* stream);
    void (*reader_free)(LHAReader* reader);
    void (*reader_set_dir_policy)(LHAReader* reader, LHAReaderDirPolicy policy);
    LHAFileHeader* (*reader_next_file)(LHAReader* reader);
    int (*reader_current_is_fake)(LHAReader* reader);
    size_t (*reader_read)(LHAReader* reader, void* buffer, size_t size);
    LHADecoderType* (*decoder_for_name)(char* name);
};

}  // extern "C"

namespace lzh {

// The module's table, opened at the first call; null with `error` set (saying the module
// cannot be loaded, and why) when it cannot be opened or lacks it.
const Pc98LhasaCalls* lhasa_calls(std::string& error);

}  // namespace lzh
