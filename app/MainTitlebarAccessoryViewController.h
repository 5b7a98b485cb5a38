#pragma once

#include "ui/base/PlatformViewController.h"

// The bar under the toolbar that the user can show and hide; it holds no controls of its own yet.
class MainTitlebarAccessoryViewController : public PlatformViewController {
    Q_OBJECT
public:
    explicit MainTitlebarAccessoryViewController(QObject* parent = nullptr);

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

protected:
    QWidget* loadView() override;

private:
    bool m_hidden = true;
};
