#include "data/Errors.h"

#include <new>

QString UserMessage(const std::exception& e)
{
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        return app->message();
    qWarning("%s", e.what());
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return kOutOfMemoryMessage;
    return QStringLiteral("프로그램 내부 오류로 작업을 마치지 못했습니다.");
}
