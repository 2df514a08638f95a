// The game's two start-up functions, which the entry layer calls from the
// init entry point: the folder names of the build, and the application.
#include "framework/AppFactory.h"
#include "orbalune/GameApp.h"

namespace framework
{

void configure(App::Configuration& config, OSInterface&)
{
    config.fullscreen = true;
    orbalune::GameApp::s_datapath = "data";
    orbalune::GameApp::s_imagePath = "images";
    orbalune::GameApp::s_fontPath = "fonts";
    orbalune::GameApp::s_audioPath = "audio";
    orbalune::GameApp::s_localizationPath = "localization";
    orbalune::GameApp::s_levelPath = "levels";
    orbalune::GameApp::s_scriptPath = "scripts";
    orbalune::GameApp::s_deviceModel = "android";
}

App* init(OSInterface* os, gr::Context* device)
{
    return new orbalune::GameApp(device, os);
}

} // framework
