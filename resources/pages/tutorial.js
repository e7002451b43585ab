// Page logic shared by the welcome tour and the newsletter sign-up.
//
// The application reaches these pages through the web channel: it offers the object "controller"
// with launch(), email_(address) and selectPage_(number), and runs __gotopage(n) and
// subscribeHandler('ok' | 'error') here. Without the channel (a page opened elsewhere) the pages
// still work, they just talk to nobody.
(function () {
    'use strict';

    var bridge = null;
    var pages = Array.prototype.slice.call(document.querySelectorAll('.page'));
    var dots = Array.prototype.slice.call(document.querySelectorAll('.dots span'));
    var backButton = document.querySelector('[data-action="back"]');
    var nextButton = document.querySelector('[data-action="next"]');
    var reportsPages = document.body.hasAttribute('data-reports-pages');
    var current = 1;
    var finished = false;

    function report() {
        if (bridge && reportsPages)
            bridge.selectPage_(current);
    }

    function lastPage() {
        return pages.length;
    }

    function show(number) {
        var page = Math.round(Number(number));
        if (!isFinite(page))
            return;
        page = Math.max(1, Math.min(lastPage(), page));
        pages.forEach(function (section, index) {
            var n = index + 1;
            section.classList.toggle('current', n === page);
            section.classList.toggle('before', n < page);
            section.setAttribute('aria-hidden', n === page ? 'false' : 'true');
        });
        dots.forEach(function (dot, index) {
            dot.classList.toggle('current', index + 1 === page);
        });
        if (backButton)
            backButton.classList.toggle('hidden', page === 1);
        if (nextButton) {
            var last = page === lastPage();
            nextButton.textContent = last ? nextButton.getAttribute('data-finish-title')
                                          : nextButton.getAttribute('data-next-title');
            nextButton.classList.toggle('primary', !last);
            nextButton.classList.toggle('ghost', last);
        }
        current = page;
        report();
        if (page === lastPage()) {
            var field = document.querySelector('.signup input');
            if (field && !finished)
                window.setTimeout(function () { field.focus(); }, 450);
        }
    }

    function launch() {
        if (bridge)
            bridge.launch();
    }

    // The site makes the real check; this one only catches typing slips before anything is sent.
    function plausibleAddress(address) {
        if (address.length === 0 || address.length > 254)
            return false;
        if (/[\s\u0000-\u001f\u007f]/.test(address))
            return false;
        var parts = address.split('@');
        return parts.length === 2 && parts[0].length > 0 && parts[1].length > 0;
    }

    function setStatus(kind, text) {
        var status = document.querySelector('.status');
        if (!status)
            return;
        status.className = 'status' + (kind ? ' ' + kind : '');
        status.textContent = text || '';
    }

    function setFormEnabled(enabled) {
        document.querySelectorAll('.signup input, .signup button').forEach(function (element) {
            element.disabled = !enabled;
        });
    }

    function messageFor(kind) {
        var status = document.querySelector('.status');
        return status ? status.getAttribute('data-' + kind) : '';
    }

    window.__gotopage = function (number) {
        show(number);
    };

    window.subscribeHandler = function (result) {
        finished = true;
        setFormEnabled(false);
        if (result === 'ok')
            setStatus('ok', messageFor('ok'));
        else
            setStatus('error', messageFor('error'));
        // The window closes by itself shortly; nothing else should start meanwhile.
        document.querySelectorAll('[data-action]').forEach(function (element) {
            element.disabled = true;
        });
    };

    var form = document.querySelector('.signup');
    if (form) {
        form.addEventListener('submit', function (event) {
            event.preventDefault();
            if (finished)
                return;
            var field = form.querySelector('input');
            var address = field.value.trim();
            if (!plausibleAddress(address)) {
                setStatus('invalid', messageFor('invalid'));
                field.focus();
                return;
            }
            if (!bridge) {
                window.subscribeHandler('error');
                return;
            }
            setFormEnabled(false);
            setStatus('', messageFor('sending'));
            bridge.email_(address);
        });
        form.querySelector('input').addEventListener('input', function () {
            if (document.querySelector('.status.invalid'))
                setStatus('', '');
        });
    }

    document.addEventListener('click', function (event) {
        var target = event.target.closest('[data-action]');
        if (!target || target.disabled)
            return;
        var action = target.getAttribute('data-action');
        if (action === 'back')
            show(current - 1);
        else if (action === 'next')
            current === lastPage() ? launch() : show(current + 1);
        else if (action === 'launch')
            launch();
    });

    document.addEventListener('keydown', function (event) {
        if (event.target && event.target.tagName === 'INPUT')
            return;
        if (event.key === 'ArrowRight' && current < lastPage())
            show(current + 1);
        else if (event.key === 'ArrowLeft' && current > 1)
            show(current - 1);
    });

    // Nothing is dragged out of or dropped into these pages.
    document.addEventListener('dragstart', function (event) { event.preventDefault(); });
    document.addEventListener('dragover', function (event) { event.preventDefault(); });
    document.addEventListener('drop', function (event) { event.preventDefault(); });

    show(1);

    if (window.qt && window.qt.webChannelTransport && window.QWebChannel) {
        new QWebChannel(window.qt.webChannelTransport, function (channel) {
            bridge = channel.objects.controller || null;
            // Where the pages have always found it: a global named "controller".
            window.controller = bridge;
            report();
        });
    }
})();
