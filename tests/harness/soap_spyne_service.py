#!/usr/bin/python3
"""A schedule service nobody here wrote (spyne) for our SOAP client.

usage: soap_spyne_service.py STATE_DIR PASSWORD

Serves the 14 methods on 127.0.0.1 at a free port, written to STATE_DIR/port
once it listens. The schedule is kept as text, not understood: Read answers
STATE_DIR/schedule.txt (the test writes it, whole or damaged) and Write
replaces it; WriteTask keeps STATE_DIR/task-<id>.txt, ReadTask answers it.
Every call is appended to STATE_DIR/calls.log as "<method> [<task id>]".
Needs HTTP Basic authentication as "admin" with PASSWORD (SetPassword
changes it). Ends on SIGTERM, or by itself after MAX_LIFE_SECONDS.
"""
import base64
import os
import signal
import sys
from wsgiref.simple_server import WSGIRequestHandler, make_server

from spyne import Application, Boolean, Integer32, ServiceBase, Unicode, rpc
from spyne.model.fault import Fault
from spyne.protocol.soap import Soap11
from spyne.server.wsgi import WsgiApplication

MAX_LIFE_SECONDS = 300
STATE = sys.argv[1]
SECRET = {"password": sys.argv[2]}
FLAGS = {"running": False, "paused": False}


def note(method, task_id=None):
    with open(os.path.join(STATE, "calls.log"), "a", encoding="utf-8") as log:
        log.write(method + ("" if task_id is None else " %d" % task_id) + "\n")


def read_text(name):
    with open(os.path.join(STATE, name), encoding="utf-8") as source:
        return source.read()


def write_text(name, text):
    with open(os.path.join(STATE, name), "w", encoding="utf-8") as target:
        target.write(text)


def control(method, running, paused):
    note(method)
    FLAGS["running"], FLAGS["paused"] = running, paused
    return True


class SchedulerService(ServiceBase):
    @rpc(_returns=Unicode, _out_variable_name="return")
    def Read(ctx):
        note("Read")
        return read_text("schedule.txt")

    @rpc(Unicode, _returns=Boolean, _out_variable_name="return")
    def Write(ctx, bstrScheduler):
        note("Write")
        write_text("schedule.txt", bstrScheduler)
        return True

    @rpc(Integer32, _returns=Unicode, _out_variable_name="return")
    def ReadTask(ctx, lTaskId):
        note("ReadTask", lTaskId)
        try:
            return read_text("task-%d.txt" % lTaskId)
        except OSError:
            raise Fault("Client", "there is no task %d" % lTaskId)

    @rpc(Integer32, Unicode, _returns=Boolean, _out_variable_name="return")
    def WriteTask(ctx, lTaskId, bstrTask):
        note("WriteTask", lTaskId)
        write_text("task-%d.txt" % lTaskId, bstrTask)
        return True

    @rpc(Integer32, _returns=Boolean, _out_variable_name="return")
    def DeleteTask(ctx, lTaskId):
        note("DeleteTask", lTaskId)
        return True

    @rpc(Integer32, _returns=Boolean, _out_variable_name="return")
    def RunTask(ctx, lTaskId):
        note("RunTask", lTaskId)
        return True

    @rpc(_returns=Boolean, _out_variable_name="return")
    def Start(ctx):
        return control("Start", True, False)

    @rpc(_returns=Boolean, _out_variable_name="return")
    def Stop(ctx):
        return control("Stop", False, False)

    @rpc(_returns=Boolean, _out_variable_name="return")
    def Pause(ctx):
        return control("Pause", False, True)

    @rpc(_returns=Boolean, _out_variable_name="return")
    def Continue(ctx):
        return control("Continue", True, False)

    @rpc(_returns=Boolean, _out_variable_name="return")
    def IsRunning(ctx):
        note("IsRunning")
        return FLAGS["running"]

    @rpc(_returns=Boolean, _out_variable_name="return")
    def IsPaused(ctx):
        note("IsPaused")
        return FLAGS["paused"]

    @rpc(_returns=Boolean, _out_variable_name="return")
    def Clear(ctx):
        note("Clear")
        return True

    @rpc(Unicode, Unicode, _returns=Boolean, _out_variable_name="return")
    def SetPassword(ctx, bstrPassword, bstrNewPassword):
        note("SetPassword")
        if bstrPassword != SECRET["password"]:
            return False
        SECRET["password"] = bstrNewPassword
        return True


def authenticated(application):
    def check(environ, start_response):
        expected = "Basic " + base64.b64encode(
            ("admin:" + SECRET["password"]).encode()).decode()
        if environ.get("HTTP_AUTHORIZATION") != expected:
            start_response("401 Unauthorized",
                           [("WWW-Authenticate", 'Basic realm="spyne"'),
                            ("Content-Type", "text/plain")])
            return [b"password needed\n"]
        return application(environ, start_response)
    return check


class QuietHandler(WSGIRequestHandler):
    def log_message(self, *args):
        pass


def main():
    signal.alarm(MAX_LIFE_SECONDS)
    application = Application([SchedulerService], tns="urn:SchedulerSoapService",
                              in_protocol=Soap11(), out_protocol=Soap11())
    server = make_server("127.0.0.1", 0, authenticated(WsgiApplication(application)),
                         handler_class=QuietHandler)
    write_text("port.tmp", str(server.server_port))
    os.rename(os.path.join(STATE, "port.tmp"), os.path.join(STATE, "port"))
    server.serve_forever()


if __name__ == "__main__":
    main()
