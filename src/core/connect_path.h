// A connect through several hops: the connect list calls the first hop, and
// the terminal calls each next one when the TNC reports the last one up.
#pragma once

#include <string>

#include "core/app.h"

namespace core {

// Calls the first hop of `path` ("/"-separated, each hop what follows "C "
// in a connect command). With more hops to come, the rest goes to
// ConnectPath and, after a second's pause, ConnectPending becomes 1 so the
// terminal waits for the report; a last hop is sent alone and ends the
// chain (ConnectPath empty). An empty path sends nothing. `path` is a copy,
// so the terminal may pass ConnectPath itself.
void CallConnectPath(App& app, std::string path);

}  // namespace core
