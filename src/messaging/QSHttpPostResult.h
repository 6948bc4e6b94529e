#pragma once

#include <QString>

// What one HTTP post reported once it had ended.
struct QSHttpPostResult
{
    bool Completed = false;
    bool Canceled = false;
    bool Failed = false;
    QString Response;
    QString WhyFailed;

    // Neither cancelled nor failed, whatever arrived.
    bool Succeeded() const { return !Canceled && !Failed; }
};
