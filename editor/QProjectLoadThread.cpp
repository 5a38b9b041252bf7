/*
 * Runs the queued start-up steps one after another on a worker thread. startLoading() first ends a
 * run still in progress, then starts run(), which emits tip and progress before it calls each
 * step. stopLoading() sets the stop flag, cancels the steps and blocks until run() returns. The
 * task list has no lock, so add tasks before starting.
 */
#include "editor/QProjectLoadThread.h"

QGMBaseLoadObject::QGMBaseLoadObject(QObject *parent) : QObject(parent) {}

bool QGMBaseLoadObject::run()
{
    if (m_callback)
        m_callback(m_callbackArg);
    return true;
}

void QGMBaseLoadObject::cancel() { m_cancelled = true; }
bool QGMBaseLoadObject::isCancel() const { return m_cancelled; }
void QGMBaseLoadObject::setLoadTips(const QString &tips) { m_loadTips = tips; }
QString QGMBaseLoadObject::loadTips() const { return m_loadTips; }

void QGMBaseLoadObject::setCallback(Callback callback, quintptr argument)
{
    m_callback = callback;
    m_callbackArg = argument;
}

QProjectLoadThread::QProjectLoadThread(QObject *parent) : QThread(parent) {}

QProjectLoadThread::~QProjectLoadThread()
{
    stopLoading();
    wait();
    m_tasks.clear();
}

void QProjectLoadThread::addTask(QGMBaseLoadObject *task) { m_tasks.append(task); }

void QProjectLoadThread::startLoading()
{
    stopLoading();
    m_stopRequested = false;
    m_started = true;
    start(InheritPriority);
}

void QProjectLoadThread::stopLoading()
{
    if (!isRunning())
        return;
    m_stopRequested = true;
    for (QGMBaseLoadObject *task : qAsConst(m_tasks))
        task->cancel();
    wait();
}

void QProjectLoadThread::run()
{
    const int count = m_tasks.size();
    // Progress counts in ten-thousandths with one extra share for the start: three tasks give a
    // step of 2500, so 0.25, 0.5, 0.75 and 1.0 are reported, the last before the third task runs.
    const int step = 10000 / (count + 1);
    int accumulated = step;
    emit emitLoadProgress(step / 10000.0);
    for (int i = 0; i < count && !m_stopRequested; ++i) {
        accumulated += step;
        emit emitLoadTips(m_tasks.at(i)->loadTips());
        emit emitLoadProgress(accumulated / 10000.0);
        m_tasks.at(i)->run();
    }
    emit emitLoadFinish();
}
