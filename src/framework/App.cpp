#include "framework/App.h"
#include "lang/GlobalStorage.h"

namespace framework
{

App::App()
{
    lang::GlobalStorage::sm_instance.m_app = this;
}

App::~App()
{
    lang::GlobalStorage::sm_instance.m_app = nullptr;
}

App* App::get()
{
    return lang::GlobalStorage::sm_instance.m_app;
}

bool App::initialized()
{
    return lang::GlobalStorage::sm_instance.m_app != nullptr;
}

void App::deleteApp()
{
    delete lang::GlobalStorage::sm_instance.m_app;
    lang::GlobalStorage::sm_instance.m_app = nullptr;
}

} // framework
