/*
 * Shows an HTML help file in a separate window with Contents, Back and Close buttons. Topic and
 * contents requests meet in one loader, which reads the file, sets the document when needed,
 * brings the window to the front and then scrolls. The remembered file name decides whether the
 * document has to be set again, so code that puts other text into the browser must clear it.
 */
#include "shell/ui/HelpWindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace keyloom::ui {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelpViewer"));
    setWindowTitle(QStringLiteral("Keyloom Help"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    contents_ = new QPushButton(QStringLiteral("&Contents"), this);
    contents_->setObjectName(QStringLiteral("btnHelpContents"));
    back_ = new QPushButton(QStringLiteral("&Back"), this);
    back_->setObjectName(QStringLiteral("btnHelpBack"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnHelpClose"));
    buttons->addWidget(contents_);
    buttons->addWidget(back_);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("txtHelpText"));
    browser_->setOpenExternalLinks(false);
    layout->addWidget(browser_);
    resize(520, 400);
    connect(contents_, &QPushButton::clicked, this, [this] {
        if (!file_.isEmpty()) Load(file_, QString());
    });
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Back starts disabled; from here on the browser's backwardAvailable signal switches it.
    back_->setEnabled(false);
}

bool HelpWindow::Load(const QString& helpFile, const QString& anchor) {
    QFile f(helpFile);
    // The file is opened before the window is touched, so a failure leaves the view and the
    // remembered names as they were.
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString html = QString::fromLatin1(f.readAll());
    // A further topic from the same file reuses the document already set; the text is still read
    // above for the anchor check.
    if (file_ != helpFile || browser_->toHtml().isEmpty()) {
        // setHtml receives text without a location, so relative links and images are looked up in
        // the help file's own directory.
        browser_->setSearchPaths({QUrl::fromLocalFile(helpFile).adjusted(QUrl::RemoveFilename).toLocalFile()});
        browser_->setHtml(html);
        file_ = helpFile;
    }
    // The search includes both quotes, so topic 11 matches name="11" but not name="110". It is a
    // plain text search, so an anchor written with single quotes is not seen.
    const bool hasAnchor = !anchor.isEmpty() &&
                           (html.contains(QStringLiteral("name=\"") + anchor + QLatin1Char('"')) ||
                            html.contains(QStringLiteral("id=\"") + anchor + QLatin1Char('"')));
    // An anchor that is not found is stored as empty, matching the top of the file that is then
    // shown.
    anchor_ = hasAnchor ? anchor : QString();
    show();
    raise();
    activateWindow();
    // Scrolling needs the laid-out document of the shown window.
    if (hasAnchor)
        QTimer::singleShot(0, browser_, [this, anchor] { browser_->scrollToAnchor(anchor); });
    else
        browser_->moveCursor(QTextCursor::Start);
    return true;
}

bool HelpWindow::ShowTopic(const QString& helpFile, int context) {
    // The context number becomes the anchor name in decimal, so 11 looks for "11".
    return Load(helpFile, QString::number(context));
}

bool HelpWindow::ShowContents(const QString& helpFile) { return Load(helpFile, QString()); }

void HelpWindow::ShowUsingHelp() {
    // With the name cleared, the next load sees a different file and sets the help text again;
    // otherwise this page would stay in the browser.
    file_.clear();
    anchor_.clear();
    browser_->setHtml(QStringLiteral(
        "<h2>Using Help</h2>"
        "<p>Press <b>F1</b> on a field or a menu command of the entry screen to see the help topic for it.</p>"
        "<p>Choose <b>Help, Contents</b> to see the first page of the help file.</p>"
        "<p>Click an underlined link to follow it; <b>Back</b> returns to the page before, "
        "<b>Contents</b> to the first page, and <b>Close</b> closes this window.</p>"));
    show();
    raise();
}

}  // namespace keyloom::ui
