#pragma once

#include "core/update/UpdateChecker.h"
#include "gui/toolkit/Page.h"

class QLabel;
class QPushButton;

// Page 5: the program's version, the version the update service reported last, "Check for updates"
// and the maker's links.
class AboutPage : public Page
{
    Q_OBJECT

public:
    // The worker waits this long before it asks, so "checking..." is seen even when the answer is quick.
    static constexpr int CheckDelayMs = 1000;

    explicit AboutPage(QWidget* parent = nullptr);

    // Fills the version labels (a running check keeps its "checking...").
    void PageShown() override;

    // Where the check asks; the build configuration's service unless a test points elsewhere. Without
    // a service address the page says that update checks are not set up, and offers none.
    void SetCheckOptions(const UpdateCheckOptions& options);
    // The version the service reported last: the start-up check hands it over, this page's checks renew it.
    void SetServerVersion(const TAppVersion& version);
    TAppVersion ServerVersion() const { return m_serverVersion; }
    bool Checking() const { return m_checking; }

    // "Check for updates": the service is asked on a worker thread; its answer is handled here, on the
    // user-interface thread, with the boxes of the start-up check.
    void CheckForUpdates();

signals:
    // The check ended the way that ends the program: no answer from the service, the update was
    // refused, or the installer was started.
    void endProgramRequested();

private:
    void QueryAnswered(const UpdateClient::TVersionQuery& query);
    void ShowVersions();
    void OpenLink(int tag);

    UpdateCheckOptions m_options;
    TAppVersion m_serverVersion;
    bool m_checking = false;
    QLabel* m_heading = nullptr;
    QLabel* m_thisVersion = nullptr;
    QLabel* m_serverVersionLabel = nullptr;
    QPushButton* m_checkButton = nullptr;
    QLabel* m_notSetUp = nullptr;
};
