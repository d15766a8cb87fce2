#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// A canned answer of the test server, with the fault it plays, if any.
struct CTestRoute {
    enum EFault {
        FAULT_NONE,
        FAULT_SLOW,         // the body goes out nPieceSize bytes at a time, pieceDelay apart
        FAULT_CUT,          // nFaultAfter bytes of the body, then the connection is closed
        FAULT_STALL,        // nFaultAfter bytes of the body, then nothing until the server stops
        FAULT_HOLD,         // the request is read and never answered
        FAULT_ENDLESS_LINE, // a body of 'x' bytes without end and without a LF
        FAULT_TRICKLE,      // head and body go out nPieceSize bytes at a time, pieceDelay apart
        // Without end, nPieceSize at a time with pauses of pieceDelay between (none when it is 0):
        FAULT_ENDLESS_LINES,    // link lines of a body
        FAULT_ENDLESS_HEADERS,  // header lines after the status line
        FAULT_ENDLESS_TRAILERS, // trailer lines after the body, which goes out chunked
        FAULT_INTERIM_FLOOD,    // interim 100 answers, never the real one
        FAULT_RAW,              // strBody is the whole answer, sent as it is; the connection goes on
        FAULT_RAW_THEN_HOLD,    // strBody as the whole answer, then nothing until the server stops
    };

    int nStatus = 200;
    std::string strBody;              // any bytes
    std::vector<std::string> headers; // extra header lines, e.g. "Location: /elsewhere"
    bool bChunked = false;            // chunked transfer coding instead of Content-Length
    EFault nFault = FAULT_NONE;
    std::size_t nFaultAfter = 0;
    std::size_t nPieceSize = 1;
    std::chrono::milliseconds pieceDelay{10};

    static CTestRoute Page(std::string strBody) {
        CTestRoute route;
        route.strBody = std::move(strBody);
        return route;
    }
    static CTestRoute Status(int nStatus, std::string strBody = {}) {
        CTestRoute route;
        route.nStatus = nStatus;
        route.strBody = std::move(strBody);
        return route;
    }
    static CTestRoute Fault(EFault nFault, std::string strBody = {}, std::size_t nFaultAfter = 0) {
        CTestRoute route;
        route.nFault = nFault;
        route.strBody = std::move(strBody);
        route.nFaultAfter = nFaultAfter;
        return route;
    }
};
