// Takes the web addresses the program opens, in place of the desktop's browser.
#pragma once

#include <QObject>
#include <QUrl>
#include <vector>

namespace lumafort::test {

class UrlRecorder : public QObject {
    Q_OBJECT

  public:
    UrlRecorder();
    ~UrlRecorder() override;
    const std::vector<QUrl>& Opened() const { return opened_; }

  public slots:
    void Open(const QUrl& url) { opened_.push_back(url); }

  private:
    std::vector<QUrl> opened_;
};

}  // namespace lumafort::test
