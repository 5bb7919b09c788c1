// The simulated FBB-style BBS. Each incoming connection gets a fresh session
// from the factory; the sessions of one factory share its options.
//
// What a caller meets, in order: the SID line and the welcome text; with a
// password and a challenge at login, the challenge line (again for each
// round); a wrong answer gets the refusal line and the BBS hangs up, a right
// one the prompt. After SYS (challenge_on sys) a right answer gets "Ok" and
// the prompt, a wrong one the prompt alone, as FBB 7 does. Empty lines are no
// answer and no command: they get nothing, not even a prompt, so the CR that
// ends a frame never brings a second prompt.
//
// Commands (any case): YD/YGET, YU/YPUT, D/GET, U/PUT with a file name, DIR,
// F (file mode on and off), H, SYS, B. Anything else gets the command error
// and the prompt. A name with a directory part, "..", a leading "." or a
// control character gets the bad-name error; names are matched without regard
// to case. Commands typed while a transfer ends are read after its prompt.
#pragma once

#include <functional>
#include <memory>

#include "sim/air/station.h"
#include "sim/bbs/bbs_options.h"

namespace sim {

using StationFactory = std::function<std::unique_ptr<Station>()>;

// The n-th session (from 0) draws its challenges from seed + n.
StationFactory MakeBbsFactory(BbsOptions options);

}  // namespace sim
