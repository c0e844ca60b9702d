#include "store/EditorInterface.h"

#include "platform/NotificationCenter.h"
#include "store/MindMapProviders.h"

namespace {

std::shared_ptr<EditorInterface> gEditorInterface;
bool gWillTerminatePosted = false;
int gOpenEditsKept = 0;

} // namespace

EditorInterface* EditorInterfaceInstance()
{
    if (!gEditorInterface) gEditorInterface = std::make_shared<NullEditorInterface>();
    return gEditorInterface.get();
}

OpenEditsKept::OpenEditsKept()
{
    ++gOpenEditsKept;
}

OpenEditsKept::~OpenEditsKept()
{
    --gOpenEditsKept;
}

bool OpenEditsKept::held()
{
    return gOpenEditsKept > 0;
}

void openStorageAfterUserEditing(const std::string& providerId, const std::string& storageId, std::any info)
{
    EditorInterfaceInstance()->afterUserEditing([providerId, storageId, info = std::move(info)] {
        if (MindMapProvider* provider = MindMapProviders::instance().getProviderById(providerId))
            EditorInterfaceInstance()->openStorage(provider, storageId, info);
    });
}

void SetEditorInterfaceInstance(std::shared_ptr<EditorInterface> editorInterface)
{
    if (editorInterface == gEditorInterface) return;
    // The old interface goes only after the slot holds the new one, so that its teardown already
    // sees its successor.
    std::swap(gEditorInterface, editorInterface);
}

void PostWillTerminateNotification()
{
    if (gWillTerminatePosted) return;
    gWillTerminatePosted = true;
    NotificationCenter::defaultCenter().post(WillTerminateNotification);
}
