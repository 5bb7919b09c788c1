// A channel that logs what crosses it to a transcript, for a user who wants
// to see what the program and the TNC said to each other.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "core/byte_channel.h"
#include "core/clock.h"
#include "sim/tool/transcript.h"

// Every channel `inner` opens is logged to `log`, which outlives them all.
core::ChannelFactory WithTranscript(core::ChannelFactory inner, sim::Transcript& log,
                                    core::Clock& clock);

// Opens the transcript `path` for writing from its start. It holds what the
// password responder answers, so a file is made (or kept) readable by the
// user alone; a device (a terminal, /dev/null) is left as it is. Null, with
// the reason in `error`, when it cannot be opened or made private.
std::FILE* OpenTranscript(const std::string& path, std::string& error);
