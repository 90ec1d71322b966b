#ifndef KPBUGREPORTASSISTANT_H
#define KPBUGREPORTASSISTANT_H

#include <QWizard>

// The problem-report assistant.
// TODO(main/info): the problem-report assistant is not built yet.
class KpBugReportAssistant : public QWizard
{
    Q_OBJECT
public:
    explicit KpBugReportAssistant(QWidget* parent = nullptr, const char* name = nullptr);

public slots:
    int exec() override;
};

#endif
