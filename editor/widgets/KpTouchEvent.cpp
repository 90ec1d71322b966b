#include "KpTouchEvent.h"

namespace fun_040904 {

KpTouchEvent::~KpTouchEvent() = default;

void KpTouchEvent::dump() const {}

int KpTouchEvent::count() const
{
    return 0;
}

KpTouchEventGScene::~KpTouchEventGScene() = default;

void KpTouchEventGScene::dump() const {}

KpTouchHandler::~KpTouchHandler() = default;

void KpTouchHandler::regist() {}

void KpTouchHandler::unregist() {}

bool KpTouchHandler::notify(QObject*)
{
    return false;
}

bool KpTouchHandler::hasTouchDevices()
{
    return false;
}

} // namespace fun_040904
