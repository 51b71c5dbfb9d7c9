-- Run by ardour7-lua: a session on the Dummy backend with one stereo bus, the test signal
-- generator feeding Corvale (LV2) on it, the parameters set, and the session exported.
--
-- Environment: CORVALE_SESSION_DIR (created), CORVALE_EXPORT_DIR, CORVALE_FRAMES, CORVALE_RATE,
-- CORVALE_PARAMS ("index=value,..." in Ardour's numbering of the plug-in's controls, where the
-- latency output is 0 and the plug-in's parameter i is i + 1).
-- Prints "latency N" (what Ardour reports for the bus) and "exported" once the file is written.

local function env (name)
	local value = os.getenv (name)
	assert (value and value ~= "", name .. " is not set")
	return value
end

local frames = tonumber (env ("CORVALE_FRAMES"))
local rate = tonumber (env ("CORVALE_RATE"))

AudioEngine:set_backend ("None (Dummy)", "", "")
-- No pre-roll: the plug-in would otherwise process a second of the signal before the range.
ARDOUR.config ():set_export_preroll (0)
local session = create_session (env ("CORVALE_SESSION_DIR"), "corvale", rate)
assert (session, "no session")

local routes = session:new_audio_route (2, 2, nil, 1, "Corvale", ARDOUR.PresentationInfo.Flag.AudioBus,
                                        ARDOUR.PresentationInfo.max_order)
local bus = routes:front ()
bus:input ():disconnect_all (nil)

local generator = ARDOUR.LuaAPI.new_luaproc (session, "Corvale Test Signal")
assert (not generator:isnil (), "the test signal script is not on Ardour's script path")
bus:add_processor_by_index (generator, 0, nil, true)

local corvale = ARDOUR.LuaAPI.new_plugin (session, "urn:veltmark:corvale", ARDOUR.PluginType.LV2, "")
assert (not corvale:isnil (), "Corvale is not on LV2_PATH")
-- The settings go in before the bus runs the plug-in, so it starts with them, as the renderer
-- does: a change while it runs would glide, and switching the oversampling on mid-stream
-- leaves its filters in a state that depends on when the change came.
for index, value in string.gmatch (os.getenv ("CORVALE_PARAMS") or "", "(%d+)=([^,]+)") do
	assert (ARDOUR.LuaAPI.set_processor_param (corvale, tonumber (index), tonumber (value)), "parameter " .. index)
end
bus:add_processor_by_index (corvale, 1, nil, true)

-- A moment for Ardour to take in the latency the plug-in reports with these settings.
ARDOUR.LuaAPI.usleep (300000)
local export = session:simple_export ()
export:set_preset ("6f1c3e2a-5b7d-4c1e-9a2f-3d4b5c6e7f80")
export:set_folder (env ("CORVALE_EXPORT_DIR"))
export:set_name ("wet")
export:set_range (0, frames)
assert (export:check_outputs (), "nothing to export")
assert (export:run_export (), "the export failed")
print ("latency " .. bus:signal_latency ())
print ("exported")
io.stdout:flush ()
close_session ()
