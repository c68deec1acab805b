#pragma once
// The help viewer: a small window of our own showing the program's HTML help
// file. Topics are addressed by their context numbers, which the help file
// carries as anchors (<a name="11">). One viewer per program, opened without
// blocking and told to close when the program ends.
#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace keyloom::ui {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the help file at the topic with this context number (the top of
    // the file when it holds no such anchor). False when the file cannot be
    // read; nothing is shown then.
    bool ShowTopic(const QString& helpFile, int context);
    // The contents page: the top of the help file.
    bool ShowContents(const QString& helpFile);
    // A short page on using this help window.
    void ShowUsingHelp();

    QTextBrowser* browser() const { return browser_; }
    // The anchor shown last ("" for the top of the file).
    const QString& currentAnchor() const { return anchor_; }

private:
    bool Load(const QString& helpFile, const QString& anchor);
    QTextBrowser* browser_;
    QPushButton* contents_;
    QPushButton* back_;
    QString file_;
    QString anchor_;
};

}  // namespace keyloom::ui
