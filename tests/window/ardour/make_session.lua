-- Run by ardour7-lua: a session on the Dummy backend with one stereo bus carrying Corvale (LV2),
-- saved with the plug-in's window marked open, so the GUI shows the editor as it loads the
-- session: no clicks through the mixer needed. Prints "session FILE" once the file is written.
-- Environment: CORVALE_SESSION_DIR (created).

local dir = os.getenv ("CORVALE_SESSION_DIR")
assert (dir and dir ~= "", "CORVALE_SESSION_DIR is not set")

AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (dir, "corvale", 48000)
assert (session, "no session")

local routes = session:new_audio_route (2, 2, nil, 1, "Corvale", ARDOUR.PresentationInfo.Flag.AudioBus,
                                        ARDOUR.PresentationInfo.max_order)
local bus = routes:front ()
local corvale = ARDOUR.LuaAPI.new_plugin (session, "urn:veltmark:corvale", ARDOUR.PluginType.LV2, "")
assert (not corvale:isnil (), "Corvale is not on LV2_PATH")
bus:add_processor_by_index (corvale, 0, nil, true)
-- The GUI keeps each plug-in window's state in the session's UI node, under "P-<route>-<processor>".
local window = string.format ("P-%s-%s", bus:to_stateful ():id ():to_s (), corvale:to_stateful ():id ():to_s ())
session:save_state ("", false, false, false, false, false)
close_session ()

local file = dir .. "/corvale.ardour"
local f = assert (io.open (file, "r"))
local xml = f:read ("a")
f:close ()
local ui = '  <Extra>\n    <UI>\n      <Window name="' .. window ..
           '" visible="1" x-off="40" y-off="40" x-size="-1" y-size="-1" custom-ui="1"/>\n    </UI>\n  </Extra>\n'
local edited, count = xml:gsub ("</Session>", function () return ui .. "</Session>" end)
assert (count == 1, "no end of session in " .. file)
f = assert (io.open (file, "w"))
f:write (edited)
f:close ()
print ("session " .. file)
io.stdout:flush ()
