#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "GIFCodeStream.h"
#include "GIFLzwExpander.h"

class CGIFScratch;

// Hands a scratch back for the next decode when its owner is done with it.
struct SGIFScratchReturn {
    void operator()(CGIFScratch* pScratch) const;
};

// The working memory of one decode: the LZW tables, the code window and the index buffer. It passes
// from one decode to the next, since a fresh index buffer for every picture costs about as much in
// page faults as the expansion itself; decodes at the same time each have their own.
class CGIFScratch {
public:
    using Ptr = std::unique_ptr<CGIFScratch, SGIFScratchReturn>;

    // The scratch an earlier decode left, or a new one; null when the memory cannot be had.
    static Ptr Take();

    // An index buffer of at least nBytes, its content left as it was; null when it cannot be had.
    std::uint8_t* Indices(std::size_t nBytes);
    CGIFLzwExpander& Expander() { return m_expander; }
    CGIFCodeStream& Stream() { return m_stream; }

private:
    friend struct SGIFScratchReturn;
    // Keeps the scratch for the next decode, without an index buffer too large to keep idle.
    static void Return(std::unique_ptr<CGIFScratch> pScratch);

    CGIFLzwExpander m_expander;
    CGIFCodeStream m_stream;
    std::unique_ptr<std::uint8_t[]> m_pIndices;
    std::size_t m_nIndexCapacity = 0;
};
