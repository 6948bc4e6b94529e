#include "messaging/QSResultsPresenter.h"

namespace {

QSResultsPresenter *g_objPresenter = nullptr;

} // namespace

QSResultsPresenter *QSResultsPresenter::Install(QSResultsPresenter *objPresenter)
{
    QSResultsPresenter *objPrevious = g_objPresenter;
    g_objPresenter = objPresenter;
    return objPrevious;
}

QSResultsPresenter *QSResultsPresenter::Current()
{
    return g_objPresenter;
}
