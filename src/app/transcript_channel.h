// A channel that logs what crosses it to a transcript, for a user who wants
// to see what the program and the TNC said to each other.
#pragma once

#include <memory>

#include "core/byte_channel.h"
#include "core/clock.h"
#include "sim/tool/transcript.h"

// Every channel `inner` opens is logged to `log`, which outlives them all.
core::ChannelFactory WithTranscript(core::ChannelFactory inner, sim::Transcript& log,
                                    core::Clock& clock);

