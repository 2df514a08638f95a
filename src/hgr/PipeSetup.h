#ifndef HGR_PIPESETUP_H
#define HGR_PIPESETUP_H

#include "hgr/LightSorter.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace gr
{
class Context;
class Shader;
}

namespace hgr
{

class Camera;
class Node;
class Visual;

/**
 * Prepares a camera's frame without drawing it and keeps the lists (nodes,
 * visible visuals, lights, shaders, priorities) for a caller. The static
 * steps are those the camera itself uses.
 */
class PipeSetup :
    public lang::Object
{
public:
    /** Empty lists, not valid, a reference to the device. */
    explicit PipeSetup(gr::Context* device);
    ~PipeSetup() override;

    /** Gathers, caches, culls and lists for the camera, with the fov adjusted as for drawing. */
    virtual void setup(Camera* camera);

    gr::Context* context() const                            {return m_device;}
    /** Whether counter 0 of the device's statistics still has the value recorded by setup. */
    bool valid() const;
    /** Selects the technique on every listed shader. */
    void setTechnique(const char* name);

    const lang::Array<Node*>& nodes() const                 {return m_nodes;}
    const lang::Array<Visual*>& visuals() const             {return m_visuals;}
    const lang::Array<gr::Shader*>& shaders() const         {return m_shaders;}
    const lang::Array<int>& priorities() const              {return m_priorities;}
    LightSorter& lightSorter()                              {return m_lightSorter;}

    /** The root of node's tree and every node below it, in pre-order. */
    static void getNodes(Node* node, lang::Array<Node*>& out);
    /** The sorter emptied, then every enabled light of nodes added in order. */
    static void getLights(const lang::Array<Node*>& nodes, LightSorter& sorter);
    /** The distinct shaders of the visuals (sorted by address). */
    static void getShaders(const lang::Array<Visual*>& visuals, lang::Array<gr::Shader*>& out);
    /** The distinct priorities of the shaders, highest first. */
    static void getPriorities(const lang::Array<gr::Shader*>& shaders, lang::Array<int>& out);

private:
    lang::Array<Node*> m_nodes;
    lang::Array<Visual*> m_visuals;
    LightSorter m_lightSorter;
    lang::Array<gr::Shader*> m_shaders;
    lang::Array<int> m_priorities;
    int m_recorded;
    lang::Ptr<gr::Context> m_device;
};

} // hgr

#endif // HGR_PIPESETUP_H
