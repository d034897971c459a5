// The LZH module: liblhasa's calls as the table of lhasa_calls.h.
#include "lzh/lhasa_calls.h"

// Hands out one static table of liblhasa's functions, listed in the field order of Pc98LhasaCalls
// because the initialisers are positional; lhasa_calls() finds this function by its unmangled
// name, which needs the C linkage and default visibility.
extern "C" [[gnu::visibility("default")]] const Pc98LhasaCalls* pc98_lhasa_calls() {
    static const Pc98LhasaCalls calls{lha_input_stream_new,
                                      lha_input_stream_free,
                                      lha_reader_new,
                                      lha_reader_free,
                                      lha_reader_set_dir_policy,
                                      lha_reader_next_file,
                                      lha_reader_current_is_fake,
                                      lha_reader_read,
                                      lha_decoder_for_name};
    return &calls;
}
