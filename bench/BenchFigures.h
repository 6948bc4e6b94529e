// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// The times of one measure over several runs, printed as median, min and max.
struct BenchFigures
{
    std::vector<double> colMs;
    void Add(double dblMs) { colMs.push_back(dblMs); }
    // dblGoal <= 0: the measure has no goal.
    void Print(const char *strWhat, double dblGoal)
    {
        std::sort(colMs.begin(), colMs.end());
        const double dblMedian =
            colMs.size() % 2 ? colMs[colMs.size() / 2] : (colMs[colMs.size() / 2 - 1] + colMs[colMs.size() / 2]) / 2;
        std::printf("  %-58s median %8.1f  min %8.1f  max %8.1f ms", strWhat, dblMedian, colMs.front(), colMs.back());
        if (dblGoal > 0)
            std::printf(" (goal < %.0f)", dblGoal);
        std::printf(", %zu runs\n", colMs.size());
    }

    double Median() const
    {
        std::vector<double> colSorted = colMs;
        std::sort(colSorted.begin(), colSorted.end());
        const std::size_t lngHalf = colSorted.size() / 2;
        if (colSorted.empty())
            return 0;
        return colSorted.size() % 2 ? colSorted[lngHalf] : (colSorted[lngHalf - 1] + colSorted[lngHalf]) / 2;
    }
    // The same figures in another unit than ms (bytes a contact, say);
    // strGoal is printed as given, or nothing when null.
    void PrintIn(const char *strWhat, const char *strUnit, const char *strGoal)
    {
        std::sort(colMs.begin(), colMs.end());
        std::printf("  %-58s median %8.1f  min %8.1f  max %8.1f %s", strWhat, Median(), colMs.front(), colMs.back(),
                    strUnit);
        if (strGoal)
            std::printf(" (goal %s)", strGoal);
        std::printf(", %zu runs\n", colMs.size());
    }
    // Our median beside a peer's, as a ratio: below 1 we are faster.
    static void PrintRatio(const char *strWhat, double dblOurs, double dblPeer, const char *strGoal)
    {
        std::printf("  %-58s ours / peer = %.1f / %.1f ms = %.2f", strWhat, dblOurs, dblPeer,
                    dblPeer > 0 ? dblOurs / dblPeer : 0.0);
        if (strGoal)
            std::printf(" (goal %s)", strGoal);
        std::printf("\n");
    }
    // The same for values without a unit (ratios); dblGoal <= 0: no goal.
    void PrintRatio(const char *strWhat, double dblGoal) const
    {
        const auto [itMin, itMax] = std::minmax_element(colMs.begin(), colMs.end());
        std::printf("  %-58s median %8.2f  min %8.2f  max %8.2f   ", strWhat, Median(), *itMin, *itMax);
        if (dblGoal > 0)
            std::printf(" (goal <= %.2f)", dblGoal);
        std::printf(", %zu runs\n", colMs.size());
    }
};

// Our figures and a peer's (another program doing the same work) on two
// lines, then the ratio of the medians; dblGoal <= 0: the ratio has no goal.
inline void PrintRatio(const char *strWhat, const BenchFigures &objOurs, const BenchFigures &objPeer, double dblGoal)
{
    BenchFigures objOursSorted = objOurs;
    BenchFigures objPeerSorted = objPeer;
    const auto Median = [](const std::vector<double> &colMs) {
        return colMs.size() % 2 ? colMs[colMs.size() / 2] : (colMs[colMs.size() / 2 - 1] + colMs[colMs.size() / 2]) / 2;
    };
    std::printf("  %s\n", strWhat);
    objOursSorted.Print("ours", 0);
    objPeerSorted.Print("peer", 0);
    const double dblRatio = Median(objOursSorted.colMs) / Median(objPeerSorted.colMs);
    std::printf("  ratio of the medians %.2f", dblRatio);
    if (dblGoal > 0)
        std::printf(" (goal <= %.2f: %s)", dblGoal, dblRatio <= dblGoal ? "met" : "NOT met");
    std::printf("\n");
}
