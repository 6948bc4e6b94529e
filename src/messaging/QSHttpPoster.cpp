#include "messaging/QSHttpPoster.h"

#include "messaging/QSQuietHttpPoster.h"

namespace {

QSQuietHttpPoster g_objQuietPoster;
QSHttpPoster *g_objPoster = nullptr;

} // namespace

QSHttpPoster *QSHttpPoster::Install(QSHttpPoster *objPoster)
{
    QSHttpPoster *objPrevious = g_objPoster;
    g_objPoster = objPoster;
    return objPrevious;
}

QSHttpPoster &QSHttpPoster::Current()
{
    return g_objPoster ? *g_objPoster : g_objQuietPoster;
}
