// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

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
// strURL without the user name and password it may carry before its host
// ("http://user:secret@host/" shows as "http://host/"), for texts the user sees.
QString WithoutCredentials(const QString &strURL);

// The maker's web pages on the same server: BaseURL() + "/quillsend/order.html"
// and BaseURL() + "/quillsend/".
QString OrderURL();
QString WebsiteURL();
// The maker's address for comments, "Server"/"ContactEmail", else
// "quillsend@orvanto.example".
QString ContactEmail();
// The address the reply-to box shows as an example, "Server"/"ExampleEmail",
// else "yourname@orvanto.example".
QString ExampleEmail();

} // namespace ServerAddress
