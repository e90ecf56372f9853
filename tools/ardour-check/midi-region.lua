-- A MIDI region on a saved session's track, as Ardour keeps one: a Standard MIDI File in the session's
-- interchange folder (a Source of type midi, named after the file), and a Region on the track's playlist that
-- plays it whole from the session's start. Ardour 7's Lua makes no region of its own, and a capture with no
-- MIDI coming in leaves none, so the check writes both into the saved session and opens it again.
local region = {}
local state = dofile((debug.getinfo(1, "S").source:match("^@(.*)/") or ".") .. "/plugin-state.lua")

region.ticks = 1920 -- a quarter note, in the file and in Ardour's musical positions

local function variable_length(n)
	local bytes = {n & 0x7F}
	n = n >> 7
	while n > 0 do
		table.insert(bytes, 1, (n & 0x7F) | 0x80)
		n = n >> 7
	end
	return string.char(table.unpack(bytes))
end

-- A one-track file of `events` ({quarter = position, bytes = {status, data...}}), in their order.
function region.smf(events)
	local track, at = {}, 0
	for _, e in ipairs(events) do
		local tick = math.floor(e.quarter * region.ticks + 0.5)
		assert(tick >= at, "the events are not in order")
		track[#track + 1] = variable_length(tick - at) .. string.char(table.unpack(e.bytes))
		at = tick
	end
	track[#track + 1] = "\0\xFF\x2F\0"
	local body = table.concat(track)
	return "MThd" .. string.pack(">I4I2I2I2", 6, 0, 1, region.ticks) .. "MTrk" .. string.pack(">I4", #body) .. body
end

-- Adds a region `quarters` long playing `events` to the playlist of the track named `track` in the session
-- file `file` saved in `folder`.
function region.add(folder, file, track, events, quarters)
	local name = "keys.mid"
	local midifiles = string.format("%s/interchange/%s/midifiles", folder, folder:match("([^/]+)/*$"))
	state.write_file(midifiles .. "/" .. name, region.smf(events))

	local session = state.read_file(file)
	local counter = tonumber(session:match('<Session [^>]*id%-counter="(%d+)"'))
	local playlist = session:match('<Route [^>]*name="' .. track .. '"[^>]*midi%-playlist="(%d+)"')
	assert(counter and playlist, "no ID counter or no playlist of " .. track .. " in the session")
	local source, id = counter + 1, counter + 2
	local length = math.floor(quarters * region.ticks + 0.5)
	local edits = {
		{'(<Session [^>]*id%-counter=")%d+(")', "%1" .. (counter + 2) .. "%2"},
		{"<Sources/>", string.format('<Sources>\n    <Source name="%s" type="midi" flags="" id="%d" origin=""/>\n'
			.. "  </Sources>", name, source)},
		{'(<Playlist id="' .. playlist .. '"[^>]*)/>', "%1>\n      " .. string.format('<Region name="keys" muted="0" '
			.. 'opaque="1" locked="0" video-locked="0" automatic="0" whole-file="0" import="0" external="0" '
			.. 'hidden="0" position-locked="0" start="b0" length="b%d@b0" sync-position="b0" ancestral-start="b0" '
			.. 'ancestral-length="b0@b0" stretch="1" shift="1" layering-index="0" id="%d" type="midi" '
			.. 'source-0="%d" master-source-0="%d"/>', length, id, source, source) .. "\n    </Playlist>"},
	}
	for _, edit in ipairs(edits) do
		local n
		session, n = session:gsub(edit[1], edit[2])
		assert(n == 1, "the session has no single place for " .. edit[1])
	end
	state.write_file(file, session)
end

return region
