// Time to compose one collage frame of 100 pictures of mixed sizes, as the view does at every
// tick, against a bare QPainter drawing the same pictures and against a floor of plain row copies.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "CollageLayout.h"
#include "CollagePainter.h"

namespace {

constexpr int kPictures = 100;
const QColor kBackground(255, 255, 255);

struct Frame {
    int nWidth;
    int nHeight;
};

// A fixed scatter of pictures from 16 x 16 to 400 x 300, some reaching past the frame's edges.
CCollageLayout::ImageArray MakePictures(const Frame& frame) {
    CCollageLayout::ImageArray images;
    std::uint32_t nState = 12345;
    auto next = [&nState](std::uint32_t nRange) {
        nState = nState * 1664525u + 1013904223u;
        return (nState >> 8) % nRange;
    };
    for (int i = 0; i < kPictures; ++i) {
        auto pImage = std::make_unique<CCollageImage>();
        pImage->w = 16 + next(385);
        pImage->h = 16 + next(285);
        pImage->Create(pImage->w, pImage->h);
        std::fill_n(pImage->Bits(), std::size_t{pImage->w} * pImage->h, 0xff000000u | next(0xffffff));
        pImage->x = static_cast<std::int32_t>(next(frame.nWidth + 100)) - 50 -
                    static_cast<std::int32_t>(pImage->w / 4);
        pImage->y = static_cast<std::int32_t>(next(frame.nHeight + 100)) - 50 -
                    static_cast<std::int32_t>(pImage->h / 4);
        images.push_back(std::move(pImage));
    }
    return images;
}

// The window's pixels, the target of the final transfer. Offset by a cache line from the page
// boundary, so that the copy does not meet the 4 KiB aliasing of two page-aligned buffers with
// equal strides, which would make the floor slower than real transfers are.
class CWindowBuffer {
public:
    explicit CWindowBuffer(const Frame& frame)
        : m_pixels(std::size_t(frame.nWidth) * frame.nHeight + kOffset), m_nWidth(frame.nWidth) {}
    std::uint32_t* Row(int y) { return m_pixels.data() + kOffset + std::size_t(y) * m_nWidth; }
    const std::uint32_t* Data() const { return m_pixels.data(); }

private:
    static constexpr std::size_t kOffset = 16;
    std::vector<std::uint32_t> m_pixels;
    int m_nWidth;
};

// Copies a whole frame row by row, as the final transfer to the window does.
void CopyRows(const QImage& source, CWindowBuffer& window) {
    const auto nBytes = static_cast<std::size_t>(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y) {
        std::memcpy(window.Row(y), source.constScanLine(y), nBytes);
    }
}

void ViewFrame(const Frame& frame, const CCollageLayout::ImageArray& images, QImage& target) {
    QPainter painter(&target);
    CCollagePainter::Compose(painter, CRect{0, 0, frame.nWidth, frame.nHeight}, kBackground, images);
}

void BareFrame(const CCollageLayout::ImageArray& images, QImage& target) {
    QPainter painter(&target);
    painter.fillRect(target.rect(), kBackground);
    for (const auto& pImage : images) {
        painter.drawImage(pImage->x, pImage->y,
                          QImage(reinterpret_cast<const uchar*>(pImage->Bits()), static_cast<int>(pImage->w),
                                 static_cast<int>(pImage->h), static_cast<qsizetype>(pImage->BytesPerLine()),
                                 QImage::Format_RGB32));
    }
}

void FloorFrame(const Frame& frame, const CCollageLayout::ImageArray& images, QImage& target,
                CWindowBuffer& window) {
    const std::uint32_t nBackground = kBackground.rgb();
    auto* pFrame = reinterpret_cast<std::uint32_t*>(target.bits());
    const auto nStride = static_cast<std::size_t>(target.bytesPerLine()) / 4;
    for (int y = 0; y < frame.nHeight; ++y) {
        std::fill_n(pFrame + y * nStride, frame.nWidth, nBackground);
    }
    for (const auto& pImage : images) {
        const int nLeft = std::max(pImage->x, 0);
        const int nTop = std::max(pImage->y, 0);
        const int nRight = std::min(pImage->x + static_cast<int>(pImage->w), frame.nWidth);
        const int nBottom = std::min(pImage->y + static_cast<int>(pImage->h), frame.nHeight);
        if (nLeft >= nRight || nTop >= nBottom) {
            continue;
        }
        const std::uint32_t* pSource =
            pImage->Bits() + std::size_t(nTop - pImage->y) * pImage->w + std::size_t(nLeft - pImage->x);
        for (int y = nTop; y < nBottom; ++y, pSource += pImage->w) {
            std::memcpy(pFrame + y * nStride + nLeft, pSource, std::size_t(nRight - nLeft) * 4);
        }
    }
    CopyRows(target, window);
}

// The four frames of one size, on the same pictures and buffers.
struct Scene {
    explicit Scene(const Frame& frameIn)
        : frame(frameIn), images(MakePictures(frameIn)),
          target(frameIn.nWidth, frameIn.nHeight, QImage::Format_RGB32), window(frameIn) {}

    void View() { ViewFrame(frame, images, target); }
    void ViewAndCopy() {
        ViewFrame(frame, images, target);
        CopyRows(target, window);
    }
    void Bare() { BareFrame(images, target); }
    void Floor() { FloorFrame(frame, images, target, window); }

    Frame frame;
    CCollageLayout::ImageArray images;
    QImage target;
    CWindowBuffer window;
};

template <void (Scene::*pfnFrame)()> void BM_Frame(benchmark::State& state) {
    Scene scene(Frame{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
    for (auto _ : state) {
        (scene.*pfnFrame)();
        benchmark::DoNotOptimize(scene.target.constBits());
        benchmark::DoNotOptimize(scene.window.Data());
    }
}

void Frames(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

// The view's paint: the whole collage composed into the paint device.
BENCHMARK(BM_Frame<&Scene::View>)->Name("BM_ViewCompose")->Apply(Frames);
// The view's paint followed by the transfer of the frame to the window.
BENCHMARK(BM_Frame<&Scene::ViewAndCopy>)->Name("BM_ViewComposeAndCopy")->Apply(Frames);
// Peer: the obvious QPainter code over the same buffers.
BENCHMARK(BM_Frame<&Scene::Bare>)->Name("BM_BareQPainter")->Apply(Frames);
// Floor: the background fill, the visible rows of every picture and the final copy, each a plain
// row fill or row copy.
BENCHMARK(BM_Frame<&Scene::Floor>)->Name("BM_MemoryFloor")->Apply(Frames);

// Microseconds per frame, the best of many short rounds that take turns with the other frames,
// so that the ratios compare runs that met the same load on the machine.
void PrintPairedRatios(const Frame& frame) {
    Scene scene(frame);
    using Clock = std::chrono::steady_clock;
    auto round = [&scene](void (Scene::*pfnFrame)()) {
        constexpr int kFrames = 10;
        const auto start = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            (scene.*pfnFrame)();
        }
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kFrames;
    };
    double fView = 1e30, fViewCopy = 1e30, fBare = 1e30, fFloor = 1e30;
    for (int nRound = 0; nRound < 100; ++nRound) {
        fView = std::min(fView, round(&Scene::View));
        fBare = std::min(fBare, round(&Scene::Bare));
        fViewCopy = std::min(fViewCopy, round(&Scene::ViewAndCopy));
        fFloor = std::min(fFloor, round(&Scene::Floor));
    }
    std::printf(
        "frame %d x %d: view %.0f us = %.2f x bare QPainter (%.0f us); view + copy %.0f us = %.2f x floor "
        "(%.0f us); %.1f%% of a 10 ms tick\n",
        frame.nWidth, frame.nHeight, fView, fView / fBare, fBare, fViewCopy, fViewCopy / fFloor, fFloor,
        fViewCopy / 100.0);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintPairedRatios(Frame{640, 480});
    PrintPairedRatios(Frame{1920, 1080});
    return 0;
}
