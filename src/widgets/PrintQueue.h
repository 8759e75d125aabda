#pragma once

#include <QCoreApplication>
#include <QString>

// What the print system (CUPS) knows about a queue and its jobs that Qt does not tell:
// whether the service answers, whether a queue takes jobs, and whether a document handed
// to it became a job. Queue names are as QPrinter gives them ("name" or "name/instance").
class PrintQueue
{
    Q_DECLARE_TR_FUNCTIONS(PrintQueue)

public:
    explicit PrintQueue(const QString& printerName);

    // Whether the print service answers at all.
    static bool serviceRunning();

    // Empty when the queue takes jobs; else why not, for the operator.
    QString refusal() const;

    // Remembers the newest job of the queue; call before handing over a document.
    void markJobs();
    // Empty when the print system holds a job of this queue newer than the mark and did
    // not drop it; else why the document was lost. Call right after the document was
    // handed over (it reads the outcome of that last request first).
    QString lostJobReason();

private:
    QString m_name;
    int m_newestBefore = 0;
};
