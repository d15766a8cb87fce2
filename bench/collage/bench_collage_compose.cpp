// Time to compose one collage frame of 100 pictures of mixed sizes, as the view does at every
// tick, against a bare QPainter drawing the same pictures and against a floor of plain row copies.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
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

Frame FrameOf(const benchmark::State& state) {
    return Frame{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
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

// The view's paint: the whole collage composed into the paint device.
void BM_ViewCompose(benchmark::State& state) {
    const Frame frame = FrameOf(state);
    const auto images = MakePictures(frame);
    QImage target(frame.nWidth, frame.nHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        CCollagePainter::Compose(painter, CRect{0, 0, frame.nWidth, frame.nHeight}, kBackground, images);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The view's paint followed by the transfer of the frame to the window.
void BM_ViewComposeAndCopy(benchmark::State& state) {
    const Frame frame = FrameOf(state);
    const auto images = MakePictures(frame);
    QImage target(frame.nWidth, frame.nHeight, QImage::Format_RGB32);
    CWindowBuffer window(frame);
    for (auto _ : state) {
        QPainter painter(&target);
        CCollagePainter::Compose(painter, CRect{0, 0, frame.nWidth, frame.nHeight}, kBackground, images);
        painter.end();
        CopyRows(target, window);
        benchmark::DoNotOptimize(window.Data());
    }
}

// Peer: the obvious QPainter code over the same buffers.
void BM_BareQPainter(benchmark::State& state) {
    const Frame frame = FrameOf(state);
    const auto images = MakePictures(frame);
    std::vector<QImage> sources;
    QImage target(frame.nWidth, frame.nHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.fillRect(target.rect(), kBackground);
        for (const auto& pImage : images) {
            painter.drawImage(pImage->x, pImage->y,
                              QImage(reinterpret_cast<const uchar*>(pImage->Bits()),
                                     static_cast<int>(pImage->w), static_cast<int>(pImage->h),
                                     static_cast<qsizetype>(pImage->BytesPerLine()), QImage::Format_RGB32));
        }
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// Floor: the background fill, the visible rows of every picture and the final copy, each a
// plain row fill or row copy.
void BM_MemoryFloor(benchmark::State& state) {
    const Frame frame = FrameOf(state);
    const auto images = MakePictures(frame);
    QImage target(frame.nWidth, frame.nHeight, QImage::Format_RGB32);
    CWindowBuffer window(frame);
    const std::uint32_t nBackground = kBackground.rgb();
    auto* pFrame = reinterpret_cast<std::uint32_t*>(target.bits());
    const auto nStride = static_cast<std::size_t>(target.bytesPerLine()) / 4;
    for (auto _ : state) {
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
        benchmark::DoNotOptimize(window.Data());
    }
}

void Frames(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond)->MinTime(0.5);
}

BENCHMARK(BM_ViewCompose)->Apply(Frames);
BENCHMARK(BM_ViewComposeAndCopy)->Apply(Frames);
BENCHMARK(BM_BareQPainter)->Apply(Frames);
BENCHMARK(BM_MemoryFloor)->Apply(Frames);

// Keeps each run's time per frame for the ratios printed at the end.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }

    void PrintRatios() const {
        for (const char* pszFrame : {"640/480", "1920/1080"}) {
            const double fView = Time("BM_ViewCompose", pszFrame);
            const double fViewCopy = Time("BM_ViewComposeAndCopy", pszFrame);
            const double fBare = Time("BM_BareQPainter", pszFrame);
            const double fFloor = Time("BM_MemoryFloor", pszFrame);
            if (fView <= 0 || fBare <= 0 || fFloor <= 0) {
                continue;
            }
            std::printf("frame %s: view %.0f us (%.2f x bare QPainter %.0f us); view + copy %.0f us "
                        "(%.2f x floor %.0f us); %.1f%% of a 10 ms tick\n",
                        pszFrame, fView, fView / fBare, fBare, fViewCopy, fViewCopy / fFloor, fFloor,
                        fViewCopy / 100.0);
        }
    }

private:
    double Time(const std::string& strName, const char* pszFrame) const {
        const auto it = m_times.find(strName + "/" + pszFrame + "/min_time:0.500");
        return it == m_times.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
