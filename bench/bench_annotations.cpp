// RenderIntoImage of 20 labels (lines, ellipses, pencils) into large images
// against OpenCV drawing the same shapes: Color draws in the pen colour,
// Watermark adds the level's delta under a mask of the shapes. One thread
// on each side, the sides taking turns three rounds each, each keeping its
// best; prints each ratio (ours / OpenCV), each side's peak memory
// above what was resident before its burns, and the process's peak. A
// word on the command line runs only the lines whose name holds it (for
// a profiler).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "annotations/label_ellipse.h"
#include "annotations/label_line.h"
#include "annotations/label_manager.h"
#include "annotations/label_pencil.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "imaging/image.h"

namespace {

// The process's peak across the resets of the high-water mark that each
// side's own peak is read from.
long g_processPeakKib = 0;

void StartPeak()
{
    g_processPeakKib = std::max(g_processPeakKib, PeakKibSinceReset());
    ResetPeakMemory();
}

struct Shape {
    int kind;  // 0 line, 1 ellipse, 2 pencil
    int x, y, w, h;
};

std::vector<Shape> Shapes(int width, int height)
{
    std::vector<Shape> shapes;
    for (int i = 0; i < 20; ++i) {
        const int x = (i * 37 % 17) * width / 20;
        const int y = (i * 53 % 19) * height / 22;
        shapes.push_back({i % 3, x, y, width / 6, height / 7});
    }
    return shapes;
}

std::vector<cv::Point> PencilPoints(const Shape& s)
{
    std::vector<cv::Point> points;
    for (int k = 0; k <= 40; ++k)
        points.emplace_back(s.x + s.w * k / 40, s.y + (k % 2 == 0 ? 0 : s.h) * k / 40);
    return points;
}

void FillManager(CLabelManager& manager, const std::vector<Shape>& shapes, uint32_t scheme)
{
    for (const Shape& s : shapes) {
        CLabelObject* label = nullptr;
        if (s.kind == 0) {
            auto* line = new CLabelLine;
            line->SetPoints(s.x, s.y, s.x + s.w, s.y + s.h);
            label = line;
        } else if (s.kind == 1) {
            auto* ellipse = new CLabelEllipse;
            ellipse->SetBox(s.x, s.y, s.w, s.h);
            label = ellipse;
        } else {
            auto* pencil = new CLabelPencil;
            pencil->Common().x = s.x;
            pencil->Common().y = s.y;
            for (const cv::Point& p : PencilPoints(s))
                pencil->AddPoint(p.x, p.y);
            label = pencil;
        }
        label->Common().colorScheme = scheme;
        label->Common().watermarkLevel = 40;
        label->Common().penSize = 5;
        label->Common().color = 0x0000FF;
        manager.AddLabel(label);
    }
}

void DrawOpenCv(cv::Mat& target, const std::vector<Shape>& shapes, const cv::Scalar& ink)
{
    for (const Shape& s : shapes) {
        if (s.kind == 0) {
            cv::line(target, {s.x, s.y}, {s.x + s.w, s.y + s.h}, ink, 5);
        } else if (s.kind == 1) {
            cv::ellipse(target, cv::Point(s.x + s.w / 2, s.y + s.h / 2), cv::Size(s.w / 2, s.h / 2), 0, 0, 360, ink, 5);
        } else {
            const std::vector<std::vector<cv::Point>> lines{PencilPoints(s)};
            cv::polylines(target, lines, false, ink, 5);
        }
    }
}

void Run(const char* name, int width, int height, DWORD bits, bool watermark)
{
    const std::vector<Shape> shapes = Shapes(width, height);
    COIPImage master;
    master.Create(width, height, bits);
    if (bits == 8) {
        auto* grey = new RGBQUAD[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        master.SetPalette(256, grey);
    }
    const size_t bytes = size_t(master.GetStride()) * height;
    for (size_t i = 0; i < bytes; ++i)
        master.GetBufferRow(0)[i] = static_cast<BYTE>(i * 31 % 200);
    std::unique_ptr<COIPImage> ours(master.Clone(TRUE));
    CLabelManagerImg manager;
    FillManager(manager, shapes, watermark ? kLabelSchemeWatermark : kLabelSchemeColor);

    const auto oursRound = [&] {
        return BestMs([&] { std::memcpy(ours->GetBufferRow(0), master.GetBufferRow(0), bytes); },
                      [&] {
                          COIPImage* slot = ours.get();
                          manager.RenderIntoImage(&slot, nullptr);
                      });
    };
    const int type = bits == 24 ? CV_8UC3 : CV_8UC1;
    cv::Mat source(height, width, type, master.GetBufferRow(0), master.GetStride());
    cv::Mat peer = source.clone();
    const int delta = static_cast<int>(40 / 100.0 * 255);
    const auto peerRound = [&] {
        return BestMs([&] { source.copyTo(peer); },
                      [&] {
                          if (!watermark) {
                              DrawOpenCv(peer, shapes, cv::Scalar(255, 0, 0));
                              return;
                          }
                          cv::Mat mask = cv::Mat::zeros(height, width, CV_8UC1);
                          DrawOpenCv(mask, shapes, cv::Scalar(255));
                          cv::add(peer, cv::Scalar::all(delta), peer, mask);
                      });
    };

    // The sides take turns, three rounds each, and each keeps its best: a burn
    // takes a millisecond or two, and on a shared machine one side's whole
    // run could otherwise fall on a slower stretch than the other's. The
    // peaks are those of the first round.
    StartPeak();
    const long oursBefore = PeakKibSinceReset();
    double oursMs = oursRound();
    const long oursPeak = PeakKibSinceReset() - oursBefore;
    StartPeak();
    const long peerBefore = PeakKibSinceReset();
    double peerMs = peerRound();
    const long peerPeak = PeakKibSinceReset() - peerBefore;
    for (int round = 1; round < 3; ++round) {
        oursMs = std::min(oursMs, oursRound());
        peerMs = std::min(peerMs, peerRound());
    }
    std::printf("%-34s ours %8.2f ms  OpenCV %8.2f ms  ratio %.2f  peak above start: ours %.1f MiB, OpenCV %.1f MiB\n",
                name, oursMs, peerMs, oursMs / peerMs, static_cast<double>(oursPeak) / 1024.0,
                static_cast<double>(peerPeak) / 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    cv::setNumThreads(1);
    const char* only = argc > 1 ? argv[1] : "";
    const auto run = [only](const char* name, int width, int height, DWORD bits, bool watermark) {
        if (std::strstr(name, only) != nullptr)
            Run(name, width, height, bits, watermark);
    };
    run("Color, 4000 x 3000 24-bit", 4000, 3000, 24, false);
    run("Watermark, 4000 x 3000 24-bit", 4000, 3000, 24, true);
    run("Color, 3000 x 2400 8-bit grey", 3000, 2400, 8, false);
    run("Watermark, 3000 x 2400 8-bit grey", 3000, 2400, 8, true);
    g_processPeakKib = std::max({g_processPeakKib, PeakKibSinceReset(), PeakKb()});
    std::printf("peak memory: %.1f MiB\n", static_cast<double>(g_processPeakKib) / 1024.0);
    return 0;
}
