/*
 * Pins which widget counts as focused when a control has an editor inside it: the control, not the
 * inner editor. One active window holds four kinds of control, and the focus is moved through
 * them.
 */
#include "viewer/EffectiveFirstResponder.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(EffectiveFirstResponder, SeesThroughAnInnerEditorToTheControl)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* combo = new QComboBox;
    combo->setEditable(true);
    auto* spin = new QSpinBox;
    auto* table = new QTableView;
    for (QWidget* widget : {static_cast<QWidget*>(field), static_cast<QWidget*>(combo), static_cast<QWidget*>(spin),
                            static_cast<QWidget*>(table)})
        layout->addWidget(widget);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus reaches a widget only while its window is active, so nothing below would mean anything
    // without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(effectiveFirstResponder(nullptr), nullptr);
    // clearFocus acts only on the widget that has the focus, so the window takes it from the
    // controls first and then gives it up.
    window.setFocus();
    window.clearFocus();
    EXPECT_EQ(effectiveFirstResponder(&window), &window);

    struct Case {
        const char* what;
        QWidget* focus;
        QWidget* expected;
    } cases[] = {
        {"text field", field, field},
        {"editable combo box's line edit", combo->lineEdit(), combo},
        {"spin box", spin, spin},
        {"table", table, table},
    };
    for (const Case& c : cases) {
        c.focus->setFocus();
        EXPECT_EQ(effectiveFirstResponder(&window), c.expected) << c.what;
        EXPECT_EQ(effectiveFirstResponder(c.focus), c.expected) << c.what; // any widget of the window will do
    }
}

} // namespace
