// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_PROCESSFIGURES_H
#define MIRELO_SERVER_PROCESSFIGURES_H

namespace mirelo::server {

//! What the series process_* that Prometheus' users expect show of this process.
struct ProcessFigures
{
    double cpuSeconds = 0; //!< user and system time
    double residentBytes = 0;
    double virtualBytes = 0;
    double openDescriptors = 0;
    double maxDescriptors = 0;
    double startTime = 0; //!< seconds since the epoch
};

//! The figures of this process now, from /proc; those it cannot read are 0.
ProcessFigures processFigures();

} // namespace mirelo::server

#endif
