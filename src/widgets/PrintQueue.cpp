/*
 * Asks CUPS directly about what QPrinter does not report. refusal() reads the named destination's
 * options and probes the server when the destination is missing. markJobs() and lostJobReason()
 * bracket a print: the first records the newest job id of this user on the queue, the second
 * checks that a newer job appeared and was not aborted or cancelled.
 */
#include "widgets/PrintQueue.h"

#include <cups/cups.h>

#include <memory>

namespace {

struct HttpCloser
{
    void operator()(http_t* http) const { httpClose(http); }
};

QString lastErrorText()
{
    return QString::fromUtf8(cupsLastErrorString());
}

bool lastRequestFailed()
{
    // Any IPP status above the last successful code counts as a failure of this thread's last
    // request.
    return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// The newest id of this user's jobs on the queue (and its state), or 0.
int newestJobId(const QByteArray& queue, ipp_jstate_t* state = nullptr)
{
    cups_job_t* jobs = nullptr;
    // Only this user's jobs (the 1), in every state, so a job that has already completed still
    // counts.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 1, CUPS_WHICHJOBS_ALL);
    int newest = 0;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            // The state follows the highest id seen so far, so it ends as the newest job's state.
            if (state)
                *state = jobs[i].state;
        }
    }
    cupsFreeJobs(count, jobs);
    return newest;
}

} // namespace

PrintQueue::PrintQueue(const QString& printerName)
    // CUPS knows the queue without its instance.
    : m_name(printerName.section(u'/', 0, 0))
{
}

bool PrintQueue::serviceRunning()
{
    std::unique_ptr<http_t, HttpCloser> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr));
    return http != nullptr;
}

QString PrintQueue::refusal() const
{
    const QByteArray name = m_name.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) {
        if (!serviceRunning())
            return tr("打印服务没有运行。");
        return tr("找不到打印机“%1”。").arg(m_name);
    }
    const auto option = [dest](const char* key) {
        return QString::fromUtf8(cupsGetOption(key, dest->num_options, dest->options));
    };
    const QString message = option("printer-state-message").trimmed();
    const QString detail = message.isEmpty() ? QString() : tr("（%1）").arg(message);
    QString refusal;
    if (option("printer-is-accepting-jobs") == QLatin1String("false"))
        refusal = tr("打印机“%1”不接受打印任务%2。").arg(m_name, detail);
    else if (option("printer-state").toInt() == IPP_PSTATE_STOPPED)
        refusal = tr("打印机“%1”已暂停%2。").arg(m_name, detail);
    cupsFreeDests(1, dest);
    return refusal;
}

void PrintQueue::markJobs()
{
    m_newestBefore = newestJobId(m_name.toUtf8());
}

QString PrintQueue::lostJobReason()
{
    // The document went out as the last request of this thread; its answer comes first.
    if (lastRequestFailed())
        return tr("打印系统没有接受打印任务：%1").arg(lastErrorText());
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    const int newest = newestJobId(m_name.toUtf8(), &state);
    // No newer job: the job query itself may have failed, which is checked before saying the
    // document never arrived.
    if (newest <= m_newestBefore) {
        if (lastRequestFailed())
            return tr("无法向打印系统查询打印任务：%1").arg(lastErrorText());
        return tr("打印系统没有收到打印任务。");
    }
    // The mark moves to this job, so the next document on the same queue is judged against it.
    m_newestBefore = newest;
    if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED)
        return tr("打印任务被打印系统取消了。");
    return {};
}
