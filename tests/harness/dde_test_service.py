#!/usr/bin/python3
"""A small D-Bus service for the DDE command tests: org.vesk.DdeTest.

Started by the private session bus of tests/harness/session_bus (bus
activation, so that it comes back after Vanish). Methods take and give
each basic type, some never answer, fail or end the process; properties
of several types can be read and set.
"""
import os
import sys

import gi

gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib  # noqa: E402

NAME = 'org.vesk.DdeTest'
PATH = '/org/vesk/DdeTest'
HUGE_SIZE = 10 * 1024 * 1024

XML = '''
<node>
  <interface name="org.vesk.DdeTest">
    <method name="Describe">
      <arg type="s" direction="in"/><arg type="i" direction="in"/><arg type="d" direction="in"/>
      <arg type="b" direction="in"/><arg type="t" direction="in"/><arg type="s" direction="out"/>
    </method>
    <method name="Narrow">
      <arg type="y" direction="in"/><arg type="n" direction="in"/><arg type="q" direction="in"/>
      <arg type="u" direction="in"/><arg type="x" direction="in"/><arg type="o" direction="in"/>
      <arg type="s" direction="out"/>
    </method>
    <method name="Boxed"><arg type="v" direction="in"/><arg type="s" direction="out"/></method>
    <method name="Echo"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
    <method name="Shapes">
      <arg type="as" direction="out"/><arg type="a{sv}" direction="out"/>
      <arg type="(sib)" direction="out"/>
    </method>
    <method name="Takes"><arg type="as" direction="in"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="Big"><arg type="u" direction="in"/><arg type="s" direction="out"/></method>
    <method name="Hang"/>
    <method name="Vanish"/>
    <method name="Refuse"/>
    <property name="Title" type="s" access="readwrite"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Count" type="i" access="readwrite"/>
    <property name="Enabled" type="b" access="readwrite"/>
    <property name="Tags" type="as" access="read"/>
    <property name="Version" type="s" access="read"/>
    <property name="LastCall" type="s" access="read"/>
    <property name="CallCount" type="u" access="read"/>
    <property name="Huge" type="s" access="read"/>
  </interface>
  <interface name="org.vesk.DdeTest.Second">
    <property name="Title" type="s" access="read"/>
  </interface>
</node>
'''

state = {
    'Title': GLib.Variant('s', '  padded title  '),
    'Volume': GLib.Variant('d', 0.5),
    'Count': GLib.Variant('i', 7),
    'Enabled': GLib.Variant('b', False),
    'Tags': GLib.Variant('as', ['one', 'two']),
    'Version': GLib.Variant('s', '1.0'),
    'LastCall': GLib.Variant('s', ''),
    'CallCount': GLib.Variant('u', 0),
}
# Calls that never get their answer stay referenced here.
hung = []


def text(value):
    if isinstance(value, bool):
        return 'true' if value else 'false'
    return str(value)


def answer(invocation, method, args):
    if method == 'Describe' or method == 'Narrow':
        return '|'.join(text(a) for a in args)
    if method == 'Boxed':
        boxed = invocation.get_parameters().get_child_value(0).get_variant()
        return boxed.get_type_string() + ':' + text(boxed.unpack())
    if method == 'Echo':
        return args[0]
    if method == 'Big':
        return 'x' * args[0]
    return None


def on_call(connection, sender, path, interface, method, parameters, invocation):
    args = parameters.unpack()
    if method == 'Hang':
        hung.append(invocation)
        return
    if method == 'Vanish':
        os._exit(0)
    if method == 'Refuse':
        invocation.return_dbus_error('org.vesk.DdeTest.Error.Refused', 'refused by the test')
        return
    if method == 'Takes':
        invocation.return_value(None)
        return
    if method == 'Notify':
        state['LastCall'] = GLib.Variant('s', 'Notify(' + '|'.join(text(a) for a in args) + ')')
        invocation.return_value(GLib.Variant('(u)', (42,)))
        return
    if method == 'Shapes':
        invocation.return_value(GLib.Variant('(asa{sv}(sib))', (
            ['a', 'b'], {'k': GLib.Variant('i', 1)}, ('s', 2, True))))
        return
    result = answer(invocation, method, args)
    if method in ('Describe', 'Narrow', 'Boxed', 'Echo'):
        state['LastCall'] = GLib.Variant('s', method + '(' + result + ')')
        state['CallCount'] = GLib.Variant('u', state['CallCount'].unpack() + 1)
    invocation.return_value(GLib.Variant('(s)', (result,)))


def on_get(connection, sender, path, interface, name):
    if interface == NAME + '.Second':
        return GLib.Variant('s', 'second title')
    if name == 'Huge':
        return GLib.Variant('s', 'h' * HUGE_SIZE)
    return state[name]


def on_set(connection, sender, path, interface, name, value):
    state[name] = value
    return True


def main():
    address = os.environ.get('DBUS_STARTER_ADDRESS') or os.environ['DBUS_SESSION_BUS_ADDRESS']
    connection = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    connection.set_exit_on_close(True)
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    for interface in node.interfaces:
        connection.register_object(PATH, interface, on_call, on_get, on_set)
    connection.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                         'RequestName', GLib.Variant('(su)', (NAME, 0)), None,
                         Gio.DBusCallFlags.NONE, -1, None)
    GLib.MainLoop().run()
    return 0


if __name__ == '__main__':
    sys.exit(main())
