#pragma once

#include <QString>

// Where the maker's server is: the gateway and the web pages share one base.
namespace ServerAddress {

// "--server URL" (or "--server=URL") on the command line for this run, else
// the setting "Server"/"BaseURL", else "http://www.orvanto.example"; without a
// trailing "/".
QString BaseURL();
// BaseURL() + "/quillsend/gateway/gateway.php".
QString GatewayURL();

} // namespace ServerAddress
