/*
 * Sources enter their address in a set in this constructor and leave it in the destructor, so
 * IsAlive can check a stale pointer without dereferencing it.
 */
#include "platform/ui/image_list_source.h"

#include <unordered_set>

namespace {

std::unordered_set<const IImageListSource*>& LiveSources()
{
    static std::unordered_set<const IImageListSource*> sources;
    return sources;
}

}  // namespace

IImageListSource::IImageListSource()
{
    LiveSources().insert(this);
}

IImageListSource::~IImageListSource()
{
    LiveSources().erase(this);
}

bool IImageListSource::IsAlive(const IImageListSource* source)
{
    return source != nullptr && LiveSources().count(source) != 0;
}
