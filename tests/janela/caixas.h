#pragma once
// Dirige as caixas modais dos testes: de tempos em tempos procura a caixa
// visível, anota o que ela mostra e clica o botão combinado, pelo texto.
// Uma caixa fora do roteiro é anotada e fechada, nunca deixa o teste parado.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace zarn::teste {

class Caixas {
public:
    struct Vista {
        QString nome;        // nome do objeto, ou o título quando não há nome
        QString titulo;
        QString texto;
        QString informativo;
        QStringList botoes;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
    };

    QList<Vista> vistas;
    QStringList respostas;      // o botão de cada caixa, na ordem em que aparecem
    QString arquivoParaSalvar;  // o que escrever no diálogo de salvar; vazio = cancelar
    bool cancelarProgresso = false;
    bool foraDoRoteiro = false;
    int progressosVistos = 0;

    Caixas()
    {
        m_relogio.setInterval(20);
        QObject::connect(&m_relogio, &QTimer::timeout, [this]() { olhar(); });
        m_relogio.start();
    }

    QStringList nomes() const
    {
        QStringList n;
        for (const Vista& v : vistas)
            n << v.nome;
        return n;
    }

private:
    void olhar()
    {
        const auto janelas = QApplication::topLevelWidgets();
        for (QWidget* w : janelas) {
            if (!w->isVisible())
                continue;
            if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
                responder(caixa);
                return;
            }
            if (auto* dialogo = qobject_cast<QFileDialog*>(w)) {
                if (arquivoParaSalvar.isEmpty()) {
                    dialogo->reject();
                } else {
                    // selectFile não mexe no campo do nome quando ele tem o foco.
                    dialogo->selectFile(arquivoParaSalvar);
                    if (auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        nome->setText(arquivoParaSalvar);
                    QMetaObject::invokeMethod(dialogo, "accept");
                }
                return;
            }
            if (auto* progresso = qobject_cast<QProgressDialog*>(w)) {
                if (!m_progressos.contains(progresso)) {
                    m_progressos << progresso;
                    ++progressosVistos;
                }
                // Como a pessoa: o botão "Cancelar" do diálogo.
                auto* botao = progresso->findChild<QPushButton*>();
                if (cancelarProgresso && botao && botao->isVisible())
                    botao->click();
            }
        }
    }

    void responder(QMessageBox* caixa)
    {
        Vista v;
        v.nome = caixa->objectName().isEmpty() ? caixa->windowTitle() : caixa->objectName();
        v.titulo = caixa->windowTitle();
        v.texto = caixa->text();
        v.informativo = caixa->informativeText();
        v.icone = caixa->icon();
        const auto botoes = caixa->buttons();
        for (QAbstractButton* b : botoes)
            v.botoes << QString(b->text()).remove(QLatin1Char('&'));
        vistas << v;

        QAbstractButton* alvo = nullptr;
        if (!respostas.isEmpty()) {
            const QString texto = respostas.takeFirst();
            for (QAbstractButton* b : botoes) {
                if (QString(b->text()).remove(QLatin1Char('&')) == texto)
                    alvo = b;
            }
        }
        if (!alvo) {
            foraDoRoteiro = true;
            alvo = caixa->escapeButton() ? caixa->escapeButton() : botoes.value(0);
        }
        if (alvo)
            alvo->click();
        else
            caixa->reject();
    }

    QTimer m_relogio;
    QList<QProgressDialog*> m_progressos;
};

}
