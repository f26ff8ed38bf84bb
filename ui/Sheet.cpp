#include "ui/Sheet.h"

namespace mirapp
{
Sheet::Sheet()
{
    setWantsKeyboardFocus (true);
}
} // namespace mirapp
