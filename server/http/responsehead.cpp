// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "responsehead.h"

#include <charconv>

using namespace mirelo::server;

// Serialises the head by appending to one string; any version but 10 is written as HTTP/1.1.
void mirelo::server::writeResponseHead(const Response &response, std::string &head)
{
    head.assign("HTTP/1.");
    head += response.version() == 10 ? '0' : '1';
    char status[4];
    // to_chars() adds no terminating null, so the end comes from written.ptr: 503 fills three of
    // the four chars.
    const auto written = std::to_chars(status, status + sizeof status, response.result_int());
    head += ' ';
    head.append(status, written.ptr);
    head += ' ';
    head += response.reason();
    head += "\r\n";
    for (const auto &field : response) {
        head += field.name_string();
        head += ": ";
        head += field.value();
        head += "\r\n";
    }
    head += "\r\n";
}
