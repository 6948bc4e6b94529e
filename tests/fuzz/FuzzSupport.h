// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>

// What every fuzz target shares: a check that stops the run with the broken
// promise named, a clock that fails inputs taking more than linear time, and
// the few ways of turning fuzz bytes into text.
namespace FuzzSupport {

// Each operation on an input below this size must end within kMaxMilliseconds.
constexpr qsizetype kTimedBytes = 1024 * 1024;
// Generous enough for an optimised build under AddressSanitizer, tight
// enough that a quadratic walk over a few hundred kilobytes fails it. An
// unoptimised sanitizer build (the Debug replay) runs some five times slower.
#if defined(__OPTIMIZE__)
constexpr qint64 kMaxMilliseconds = 500;
#else
constexpr qint64 kMaxMilliseconds = 2500;
#endif

[[noreturn]] void Fail(const char *szWhat, const QString &strDetail = QString());

inline void Check(bool blnHolds, const char *szWhat, const QString &strDetail = QString())
{
    if (!blnHolds)
        Fail(szWhat, strDetail);
}

// The one-time set-up every target needs: a core application (some Qt
// classes want one) and a private temporary folder.
void Setup();
// A folder of this process's own, emptied on each call.
QString ScratchFolder();
void WriteFile(const QString &strPath, const QByteArray &bytContent);
QByteArray ReadFile(const QString &strPath);

// The bytes as UTF-16 units, a lone surrogate becoming U+FFFD, so every
// character of the text can be written.
QString Utf16Text(const QByteArray &bytInput);
// Text with all kinds of characters from few bytes: the first byte chooses
// between Latin-1, UTF-8 and UTF-16 readings of the rest.
QString MixedText(const QByteArray &bytInput);

// The processor time of the whole process, all its threads: the work a call
// did, not the time it waited for a machine busy with other builds, so a
// loaded machine cannot fail a linear input.
struct ProcessCpuClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ProcessCpuClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept
    {
        timespec objNow{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &objNow);
        return time_point(std::chrono::seconds(objNow.tv_sec) + std::chrono::nanoseconds(objNow.tv_nsec));
    }
};

// Times each call of the code under test (not the target's own reference
// checks), and fails the input when one took too long for its size.
class Stopwatch
{
public:
    explicit Stopwatch(qsizetype lngInputBytes) : m_lngInputBytes(lngInputBytes) {}
    ~Stopwatch();
    Stopwatch(const Stopwatch &) = delete;
    Stopwatch &operator=(const Stopwatch &) = delete;

    // Runs fnCode with the clock going.
    template <typename Fn> decltype(auto) Time(Fn &&fnCode)
    {
        const Lap objLap(*this);
        return fnCode();
    }

private:
    class Lap
    {
    public:
        explicit Lap(Stopwatch &objWatch) : m_objWatch(objWatch), m_tmStart(ProcessCpuClock::now()) {}
        ~Lap() { m_objWatch.m_tmLongest = std::max(m_objWatch.m_tmLongest, ProcessCpuClock::now() - m_tmStart); }
        Lap(const Lap &) = delete;
        Lap &operator=(const Lap &) = delete;

    private:
        Stopwatch &m_objWatch;
        ProcessCpuClock::time_point m_tmStart;
    };
    qsizetype m_lngInputBytes;
    ProcessCpuClock::duration m_tmLongest{};
};

} // namespace FuzzSupport
