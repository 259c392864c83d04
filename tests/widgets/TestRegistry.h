#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace testsupport {

// The Qt Test classes of this folder by name; each test file adds its class with REGISTER_WIDGET_TEST.
using TTestFactory = std::function<std::unique_ptr<QObject>()>;
std::map<std::string, TTestFactory>& WidgetTests();

struct TRegisterWidgetTest {
    TRegisterWidgetTest(const std::string& name, TTestFactory factory) {
        WidgetTests().emplace(name, std::move(factory));
    }
};

} // namespace testsupport

#define REGISTER_WIDGET_TEST(Class)                                                                          \
    static const testsupport::TRegisterWidgetTest registered##Class(                                         \
        #Class, [] { return std::make_unique<Class>(); })
